// The start page: capture mode and hotkeys while it is open, the waiting text on screen before the
// mosaic is prepared (once), the instructions with the current key combinations, the question of
// the wizard's Finish, and the message instead of a capture when no mosaic can be had for the map.
#include <sys/resource.h>

#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include "dialogrig.h"
#include "sanitizer.h"

namespace {

// A screen that lets the test look at the page when the mosaic's first pixel is grabbed, which is
// when the preparation starts.
class CWatchedScreen : public IScreen {
public:
    explicit CWatchedScreen(IScreen& inner) : m_inner(inner) {}
    ScreenSize GetScreenSize() const override { return m_inner.GetScreenSize(); }
    std::unique_ptr<CScreenBitmap> Grab(const CRect& rc) override
    {
        ++grabs;
        if (onGrab)
            onGrab();
        return m_inner.Grab(rc);
    }
    std::function<void()> onGrab;
    int grabs = 0;

private:
    IScreen& m_inner;
};

QString StartText(CStartDlg* pPage)
{
    return pPage->GetDlgItemText(IDC_START_TEXT);
}

// Opens the wizard on a document with region and totals set and goes on to the start page.
void WizardToStartPage(CaptureDialogRig& rig, CModalScript& script)
{
    script.Then(SheetOn<CRegionDlg>, [] {
        ActiveSheet()->PressButton(PSBTN_NEXT);
        ActiveSheet()->PressButton(PSBTN_NEXT);
        ActiveSheet()->PressButton(PSBTN_NEXT);
    });
    script.Then(
        [] {
            return SheetOn<CStartDlg>() && StartText(ActivePage<CStartDlg>()) != QString::fromUtf8(kStartWaitingText);
        },
        [] {});
    (void)rig;
}

void SetUpCapture(CaptureDialogRig& rig)
{
    rig.doc.SetRegion(kMapWindow);
    rig.doc.SetMapTotal(MapAxis::Width, 3000);
    rig.doc.SetMapTotal(MapAxis::Height, 2000);
}

} // namespace

TEST(StartPage, OpensTheCaptureAndPreparesOnceTheWaitingTextIsOnScreen)
{
    CaptureDialogRig rig;
    SetUpCapture(rig);
    rig.doc.RestoreWalk({0, 0, DragDirection::Right, DragDirection::Left});
    CWatchedScreen screen(rig.desktop);
    rig.doc.SetPlatform(CapturePlatform{&screen, &rig.desktop, &rig.desktop});
    QString textAtPreparation;
    bool bShownAtPreparation = false;
    screen.onGrab = [&] {
        if (CStartDlg* pPage = ActivePage<CStartDlg>(); pPage && screen.grabs == 1) {
            textAtPreparation = StartText(pPage);
            bShownAtPreparation = pPage->isVisible() && pPage->window()->windowHandle()->isExposed();
        }
    };
    rig.app.GetHotKey(STEP) = CHotKey(STEP, MOD_CONTROL | MOD_SHIFT, 0x70, "截屏+拖曳");

    CModalScript script;
    script
        .Then(
            [] {
                return SheetOn<CStartDlg>() &&
                       StartText(ActivePage<CStartDlg>()) != QString::fromUtf8(kStartWaitingText);
            },
            [&] {
                CPropertySheet* pSheet = ActiveSheet();
                EXPECT_EQ(pSheet->windowTitle(), QStringLiteral("开始抓图"));
                EXPECT_EQ(rig.doc.GetCaptureMode(), 1);
                EXPECT_EQ(rig.doc.GetPosX(), 0);
                EXPECT_EQ(rig.doc.GetPosY(), 0);
                EXPECT_EQ(rig.doc.GetDirection(), DragDirection::Right);
                EXPECT_EQ(rig.doc.GetPendingDir(), DragDirection::None);
                EXPECT_EQ(rig.Registered(), kCaptureIds);
                EXPECT_EQ(rig.doc.GetImage().GetWidth(), 3000);
                EXPECT_EQ(rig.doc.GetImage().GetHeight(), 2000);
                EXPECT_EQ(StartText(ActivePage<CStartDlg>()),
                          QStringLiteral(
                              "现在请切换到目标地图软件，将地图窗口设置为拖动模式(通常是点击形状为一只手的图标)，"
                              "先用鼠标将地图拖动到整张地图的左上角，然后用快捷键开始抓图。抓图期间请勿关闭本窗口\n\n"
                              "可使用的快捷键:\nF9 : 自动截屏+拖曳 开启\nF10 : 自动截屏+拖曳 关闭\n"
                              "Ctrl + Shift + F1 : 截屏+拖曳\nF8 : 截屏"));
                // The capture runs while the page is open: a step grabs and pastes a tile.
                rig.Hotkey(STEP);
                EXPECT_TRUE(rig.doc.IsModified());
            })
        .Then([] { return true; }, [] { QTest::qWait(30); })
        .Then([] { return true; }, [] { ActiveSheet()->PressButton(PSBTN_OK); });
    script.Start();
    RunStartSheet(rig.pView, rig.app);
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(textAtPreparation, QString::fromUtf8(kStartWaitingText));
    EXPECT_TRUE(bShownAtPreparation);
    EXPECT_EQ(screen.grabs, 2) << "one pixel for the mosaic, once, and the tile";
    // OK of the start sheet ends the capture without a question, unfinished as it is.
    EXPECT_EQ(rig.doc.GetCaptureMode(), 0);
    EXPECT_TRUE(rig.Registered().empty());
    EXPECT_EQ(rig.doc.GetPosX(), 0);
    EXPECT_EQ(rig.doc.GetPosY(), 0);
    EXPECT_EQ(rig.doc.GetDirection(), DragDirection::Right);
}

// Keys another program holds stay listed, marked, with a note on what the mark means and where
// the keys are changed; the keys the system gave work as ever.
TEST(StartPage, HotkeysAnotherProgramHoldsAreMarkedWithWhereToChangeThem)
{
    CaptureDialogRig rig;
    SetUpCapture(rig);
    rig.hotkeys.refused = {AUTOSTART, SNAP};
    CModalScript script;
    script.Then(
        [] {
            return SheetOn<CStartDlg>() && StartText(ActivePage<CStartDlg>()) != QString::fromUtf8(kStartWaitingText);
        },
        [&] {
            EXPECT_EQ(
                StartText(ActivePage<CStartDlg>()),
                QStringLiteral("现在请切换到目标地图软件，将地图窗口设置为拖动模式(通常是点击形状为一只手的图标)，"
                               "先用鼠标将地图拖动到整张地图的左上角，然后用快捷键开始抓图。抓图期间请勿关闭本窗口\n\n"
                               "可使用的快捷键:\n* F9 : 自动截屏+拖曳 开启\nF10 : 自动截屏+拖曳 关闭\n"
                               "F11 : 截屏+拖曳\n* F8 : 截屏\n\n"
                               "标 * 的快捷键未能注册（可能已被其他程序占用），按下没有作用。"
                               "可关闭本窗口，在 抓图 > 选项 中改用其他组合键。"));
            EXPECT_EQ(rig.Registered(), (std::vector<int>{AUTOSTOP, STEP}));
            rig.Hotkey(STEP);
            EXPECT_TRUE(rig.doc.IsModified());
            ActiveSheet()->GetButton(PSBTN_CANCEL)->click();
        });
    script.Start();
    RunStartSheet(rig.pView, rig.app);
    EXPECT_TRUE(script.Finished());
    EXPECT_TRUE(rig.Registered().empty());
}

// Where the desktop hands the program no keys (GNOME without a shortcut backend), the page lists no
// key as usable: each line is the command to bind, and a countdown button starts the automatic
// capture; clicked again during the countdown it cancels.
TEST(StartPage, WhereNoKeyReachesTheProgramTheLinesAreCommandsAndACountdownStartsTheCapture)
{
    CaptureDialogRig rig;
    SetUpCapture(rig);
    rig.app.SetHotKeyService(nullptr); // as the backends leave it where only commands reach the program
    rig.app.hotKeyReach = {HotKeyDelivery::CommandLine, {}};
    QAbstractButton* pButton = nullptr;
    int grabsBefore = 0;
    CModalScript script;
    script.Then(
        [] {
            return SheetOn<CStartDlg>() && StartText(ActivePage<CStartDlg>()) != QString::fromUtf8(kStartWaitingText);
        },
        [&] {
            CStartDlg* pPage = ActivePage<CStartDlg>();
            EXPECT_EQ(
                StartText(pPage),
                QStringLiteral("现在请切换到目标地图软件，将地图窗口设置为拖动模式(通常是点击形状为一只手的图标)，"
                               "先用鼠标将地图拖动到整张地图的左上角，然后开始抓图。抓图期间请勿关闭本窗口\n\n"
                               "这个桌面不把按键直接交给抓图：以 tilmak --hotkey 开头的一行，请先在桌面的键盘设置中"
                               "把一个按键绑定到这条命令，按下它即执行该行的操作:\n"
                               "tilmak --hotkey autostart : 自动截屏+拖曳 开启\n"
                               "tilmak --hotkey autostop : 自动截屏+拖曳 关闭\n"
                               "tilmak --hotkey step : 截屏+拖曳\ntilmak --hotkey snap : 截屏\n\n"
                               "没有绑定按键时，可以点击下面的按钮，在倒计时结束前切换到地图软件，自动抓图随后开始。"));
            pButton = ButtonOf(pPage, IDC_START_COUNTDOWN);
            ASSERT_TRUE(pButton->isVisible());
            EXPECT_EQ(pButton->text(), QStringLiteral("5 秒后开始自动抓图"));
            pPage->m_nCountdownSeconds = 2;
            grabsBefore = rig.desktop.GetGrabCount();
            // Started and cancelled: no capture comes of it.
            pButton->click();
            EXPECT_EQ(pButton->text(), QStringLiteral("还有 2 秒开始自动抓图（点击取消）"));
            pButton->click();
            EXPECT_FALSE(pPage->IsCountingDown());
            QTest::qWait(2500);
            EXPECT_FALSE(rig.doc.IsAutoCapturing());
            EXPECT_EQ(rig.desktop.GetGrabCount(), grabsBefore);
            EXPECT_EQ(pButton->text(), QStringLiteral("2 秒后开始自动抓图"));
            // Started and left to run: the seconds count down, then the automatic capture starts.
            pButton->click();
            EXPECT_TRUE(QTest::qWaitFor([&] { return pButton->text().startsWith(QStringLiteral("还有 1 秒")); }));
            EXPECT_FALSE(rig.doc.IsAutoCapturing());
            EXPECT_TRUE(QTest::qWaitFor([&] { return rig.doc.IsAutoCapturing(); }, 3000));
            EXPECT_GT(rig.desktop.GetGrabCount(), grabsBefore) << "the first step grabbed";
            EXPECT_TRUE(rig.doc.IsModified());
            EXPECT_EQ(pButton->text(), QStringLiteral("2 秒后开始自动抓图"));
            // A countdown running when the page is left starts nothing afterwards.
            rig.Hotkey(AUTOSTOP);
            pButton->click();
            ActiveSheet()->PressButton(PSBTN_OK);
        });
    script.Start();
    RunStartSheet(rig.pView, rig.app);
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(rig.doc.GetCaptureMode(), 0);
    QTest::qWait(2500);
    EXPECT_FALSE(rig.doc.IsAutoCapturing());
}

// The countdown button is there exactly where the automatic capture's key cannot reach the program,
// and the lines show the key that does work: the combination, or the key the desktop's portal chose.
TEST(StartPage, TheCountdownIsOfferedWhereTheAutomaticKeyDoesNotWork)
{
    struct Case {
        const char* name;
        HotKeyReach reach;
        std::set<int> refused;
        bool bButton;
        const char* autostartLine;
        const char* stepLine;
    };
    const Case cases[] = {
        {"X11", {HotKeyDelivery::X11Grab, {}}, {}, false, "F9 : 自动截屏+拖曳 开启", "F11 : 截屏+拖曳"},
        {"X11, F9 held by another program",
         {HotKeyDelivery::X11Grab, {}},
         {AUTOSTART},
         true,
         "* F9 : 自动截屏+拖曳 开启",
         "F11 : 截屏+拖曳"},
        {"sway", {HotKeyDelivery::SwayBinding, {}}, {}, false, "F9 : 自动截屏+拖曳 开启", "F11 : 截屏+拖曳"},
        {"portal, the desktop chose a key for each but step",
         {HotKeyDelivery::PortalShortcuts, {{AUTOSTART, "Shift+F9"}, {AUTOSTOP, "F10"}, {SNAP, "F8"}}},
         {},
         false,
         "Shift+F9 : 自动截屏+拖曳 开启",
         "tilmak --hotkey step : 截屏+拖曳"},
        {"portal, no key for the automatic capture",
         {HotKeyDelivery::PortalShortcuts, {{STEP, "F11"}}},
         {},
         true,
         "tilmak --hotkey autostart : 自动截屏+拖曳 开启",
         "F11 : 截屏+拖曳"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureDialogRig rig;
        SetUpCapture(rig);
        rig.app.hotKeyReach = c.reach;
        rig.hotkeys.refused = c.refused;
        CModalScript script;
        script.Then(
            [] {
                return SheetOn<CStartDlg>() &&
                       StartText(ActivePage<CStartDlg>()) != QString::fromUtf8(kStartWaitingText);
            },
            [&] {
                CStartDlg* pPage = ActivePage<CStartDlg>();
                const QStringList lines = StartText(pPage).split(QLatin1Char('\n'));
                EXPECT_TRUE(lines.contains(QString::fromUtf8(c.autostartLine))) << StartText(pPage).toStdString();
                EXPECT_TRUE(lines.contains(QString::fromUtf8(c.stepLine))) << StartText(pPage).toStdString();
                EXPECT_EQ(ButtonOf(pPage, IDC_START_COUNTDOWN)->isVisible(), c.bButton);
                ActiveSheet()->PressButton(PSBTN_CANCEL);
            });
        script.Start();
        RunStartSheet(rig.pView, rig.app);
        EXPECT_TRUE(script.Finished());
    }
}

TEST(StartPage, FinishAsksBeforeItEndsAnUnfinishedCapture)
{
    struct Case {
        const char* name;
        bool bModified;
        bool bComplete;
        const char* answer; // nullptr: no question
    };
    const Case cases[] = {
        {"nothing captured", false, false, nullptr},
        {"unfinished, answered No", true, false, "否(&N)"},
        {"unfinished, answered Yes", true, false, "是(&Y)"},
        {"complete", true, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureDialogRig rig;
        SetUpCapture(rig);
        CMessageBoxWatcher boxes;
        if (c.answer)
            boxes.Answer(QString::fromUtf8(c.answer));
        const bool bNo = c.answer && QString::fromUtf8(c.answer).startsWith(QStringLiteral("否"));
        CModalScript script;
        WizardToStartPage(rig, script);
        script.Then(
            [] { return true; },
            [&] {
                CPropertySheet* pSheet = ActiveSheet();
                EXPECT_TRUE(pSheet->GetButton(PSBTN_FINISH)->isVisible());
                EXPECT_TRUE(pSheet->GetButton(PSBTN_FINISH)->isEnabled());
                EXPECT_FALSE(pSheet->GetButton(PSBTN_NEXT)->isVisible());
                EXPECT_FALSE(pSheet->GetButton(PSBTN_BACK)->isEnabled());
                if (c.bModified)
                    rig.Hotkey(STEP); // a tile, and on to the next
                if (c.bComplete) {
                    rig.doc.RestoreWalk({3000 - 800, 2000 - 600, rig.doc.GetDirection(), rig.doc.GetPendingDir()});
                }
                QTest::keyClick(pSheet, Qt::Key_Return);
                if (bNo) {
                    // Still capturing: the page, the mode and the four hotkeys.
                    EXPECT_TRUE(pSheet->isVisible());
                    EXPECT_EQ(rig.doc.GetCaptureMode(), 1);
                    EXPECT_EQ(rig.Registered(), kCaptureIds);
                    const int grabs = rig.desktop.GetGrabCount();
                    rig.Hotkey(SNAP);
                    EXPECT_EQ(rig.desktop.GetGrabCount(), grabs + 1);
                    // Cancel ends it without a question.
                    pSheet->GetButton(PSBTN_CANCEL)->click();
                }
            });
        script.Start();
        RunCaptureWizard(rig.pView, rig.app);
        EXPECT_TRUE(script.Finished());
        const std::vector<QString> question = {QString::fromUtf8(kStartUnfinishedQuestion)};
        EXPECT_EQ(boxes.texts, c.answer ? question : std::vector<QString>{});
        EXPECT_EQ(rig.doc.GetCaptureMode(), 0);
        EXPECT_TRUE(rig.Registered().empty()) << "the keys reach other programs again";
        EXPECT_EQ(rig.doc.GetPosX(), 0);
        EXPECT_EQ(rig.doc.GetPosY(), 0);
        EXPECT_EQ(rig.doc.GetDirection(), DragDirection::Right);
    }
}

TEST(StartPage, SaysSoWithTheMapSizeWhenNoMosaicCanBeHad)
{
    struct Case {
        const char* name;
        int width, height, bpp;
        bool bRefuseGrabs;
        const char* sizeText;
    };
    const Case cases[] = {
        {"the screen cannot be read", 3000, 2000, 8, true, "3000 x 2000"},
        {"a negative total", -3000, 2000, 8, false, "-3000 x 2000"},
        {"no memory for the map", 60000, 60000, 24, false, "60000 x 60000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.width == 60000 && tilmaktest::kUnderSanitizer)
            continue; // the limit on the address space below: kSanitizerMemoryLimitSkip
        CaptureDialogRig rig;
        SetUpCapture(rig);
        rig.doc.SetMapTotal(MapAxis::Width, c.width);
        rig.doc.SetMapTotal(MapAxis::Height, c.height);
        rig.app.BPP = c.bpp;
        rig.desktop.SetGrabRefused(c.bRefuseGrabs);
        // A mosaic of 10.8 GB cannot be had within 4 GB of address space.
        rlimit old{};
        getrlimit(RLIMIT_AS, &old);
        const bool bLimit = c.width == 60000;
        QString text;
        CMessageBoxWatcher boxes;
        boxes.onShown = [&](QMessageBox* pBox) {
            if (bLimit)
                setrlimit(RLIMIT_AS, &old);
            // The box stands over the sheet, whose page has the text.
            auto* pSheet = dynamic_cast<CPropertySheet*>(pBox->parentWidget());
            ASSERT_NE(pSheet, nullptr);
            text = StartText(dynamic_cast<CStartDlg*>(pSheet->GetActivePage()));
            EXPECT_EQ(rig.doc.GetCaptureMode(), 0) << "no capture into nothing";
            EXPECT_TRUE(rig.Registered().empty());
        };
        CModalScript script;
        script.Then([&] { return !boxes.texts.empty() && ActiveSheet(); },
                    [] { ActiveSheet()->PressButton(PSBTN_CANCEL); });
        script.Start();
        if (bLimit) {
            rlimit lim = old;
            lim.rlim_cur = rlim_t(4) << 30;
            ASSERT_EQ(setrlimit(RLIMIT_AS, &lim), 0);
        }
        RunStartSheet(rig.pView, rig.app);
        setrlimit(RLIMIT_AS, &old);
        EXPECT_TRUE(script.Finished());
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_TRUE(boxes.texts[0].contains(QString::fromUtf8(c.sizeText))) << boxes.texts[0].toStdString();
        EXPECT_EQ(text, boxes.texts[0]) << "the page says the same";
        EXPECT_EQ(boxes.texts[0],
                  CStartDlg::GetMosaicProblemText(c.width == 60000 ? MosaicState::OutOfMemory : MosaicState::Unusable,
                                                  c.width, c.height));
    }
}

TEST(StartPage, AutomaticStartWorksOnTheNextPageAfterACaptureThatEndedByItself)
{
    // The first page: an automatic capture walks the whole map; the last step ends the chain
    // and leaves the page. The next page of the same document must start one with the hotkey.
    CaptureDialogRig rig;
    SetUpCapture(rig);
    int grabsOnSecondPage = -1;
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        CModalScript script;
        script.Then(
            [] {
                return SheetOn<CStartDlg>() &&
                       StartText(ActivePage<CStartDlg>()) != QString::fromUtf8(kStartWaitingText);
            },
            [&] {
                const int grabs = rig.desktop.GetGrabCount();
                rig.Hotkey(AUTOSTART);
                if (page == 0) {
                    // No main-window timer in this rig: the step hotkey stands in for the ticks,
                    // 20 tiles and more; past the last tile a step drags nothing.
                    for (int i = 0; i < 40; ++i)
                        rig.Hotkey(STEP);
                    EXPECT_EQ(rig.doc.GetAutoState(), AutoCaptureState::Running);
                    EXPECT_TRUE(rig.doc.IsCaptureComplete());
                } else {
                    grabsOnSecondPage = rig.desktop.GetGrabCount() - grabs;
                }
                ActiveSheet()->PressButton(PSBTN_OK);
            });
        script.Start();
        RunStartSheet(rig.pView, rig.app);
        EXPECT_TRUE(script.Finished());
    }
    EXPECT_EQ(grabsOnSecondPage, 1) << "the automatic-start hotkey grabs the first tile";
}

// A capture taken back after a kill goes on from where it stopped: the page says where the map
// must stand for that, not to drag it to the top-left corner, until a tile of it goes in.
TEST(StartPage, ARecoveredCaptureSaysWhereItContinues)
{
    CaptureDialogRig rig;
    SetUpCapture(rig);
    char name[] = "/tmp/tilmak-start-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::string folder = name;
    ASSERT_TRUE(rig.doc.SetRecoveryFolder(folder));
    const auto ready = [] {
        return SheetOn<CStartDlg>() && StartText(ActivePage<CStartDlg>()) != QString::fromUtf8(kStartWaitingText);
    };
    const QString keys = QStringLiteral("\n\n可使用的快捷键:\nF9 : 自动截屏+拖曳 开启\nF10 : 自动截屏+拖曳 关闭\n"
                                        "F11 : 截屏+拖曳\nF8 : 截屏");
    // The capture that was killed: two steps, the record kept after each drag.
    QString texts[2];
    int x = -1, y = -1;
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        CModalScript script;
        script.Then(ready, [&] {
            texts[page] = StartText(ActivePage<CStartDlg>());
            x = rig.doc.GetPosX();
            y = rig.doc.GetPosY();
            if (page == 0) {
                rig.Hotkey(STEP);
                rig.Hotkey(STEP);
            }
            ActiveSheet()->PressButton(PSBTN_OK);
        });
        script.Start();
        RunStartSheet(rig.pView, rig.app);
        ASSERT_TRUE(script.Finished());
        if (page == 0)
            ASSERT_TRUE(rig.doc.RecoverCapture());
    }
    EXPECT_GT(x, 0) << "the continued capture's page is not where the kept one stopped";
    EXPECT_EQ(texts[0],
              QStringLiteral("现在请切换到目标地图软件，将地图窗口设置为拖动模式(通常是点击形状为一只手的图标)，"
                             "先用鼠标将地图拖动到整张地图的左上角，然后用快捷键开始抓图。"
                             "抓图期间请勿关闭本窗口") +
                  keys);
    EXPECT_EQ(texts[1],
              QStringLiteral("现在请切换到目标地图软件，将地图窗口设置为拖动模式(通常是点击形状为一只手的图标)。"
                             "本次抓图接着中断的抓图继续：地图应停在中断时的位置，即抓图区域的左上角对准整张地图中"
                             "距左边 %1 像素、距上边 %2 像素处（中断后没有再拖动过地图时，地图就停在那里），"
                             "然后用快捷键继续抓图。抓图期间请勿关闭本窗口")
                      .arg(x)
                      .arg(y) +
                  keys);
    // Opened again before a tile of it went in, the page still continues the kept capture from the
    // same place and says so: its words and the walk never part.
    CModalScript script;
    script.Then(ready, [&] {
        EXPECT_EQ(StartText(ActivePage<CStartDlg>()), texts[1]);
        ActiveSheet()->PressButton(PSBTN_OK);
    });
    script.Start();
    RunStartSheet(rig.pView, rig.app);
    EXPECT_TRUE(script.Finished());
    rig.doc.DiscardKeptCapture();
    for (const char* f : {"/capture.lock", "/capture.state", "/capture.pixels"})
        std::remove((folder + f).c_str());
    rmdir(folder.c_str());
}
