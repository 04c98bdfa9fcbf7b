// The map size pages in their own sheets: what a new page shows and starts, measuring through the
// real hotkey path into the page, the radios, the reset button, OK with 0, Cancel keeping what was
// measured, and the clearing of captured content when the total changes under it. Every case runs
// on the width page and on the height page.
#include <QTest>

#include <gtest/gtest.h>

#include "dialogrig.h"

namespace {

struct Side {
    const MapSizePageInfo* info;
    void (*run)(CTilmakView*, CTilmakAppCore&);
    IDocumentView* CTilmakAppCore::*openPage;
    MapAxis axis;
    int forward; // the hotkey that measures forward
    int backward;
    int step; // one measuring step on kMapWindow (a region less two margins)
    int size; // the region along the page's dimension
};

const Side kSides[] = {
    {&kWidthPageInfo, RunWidthSheet, &CTilmakAppCore::m_pWidthDlg, MapAxis::Width, CAPDIR_RIGHT, CAPDIR_LEFT, 640, 800},
    {&kHeightPageInfo, RunHeightSheet, &CTilmakAppCore::m_pHeightDlg, MapAxis::Height, CAPDIR_DOWN, CAPDIR_UP, 480,
     600},
};

// The grid position along the side's dimension, and across it.
int Along(const CTilmakDoc& doc, const Side& side)
{
    return side.axis == MapAxis::Width ? doc.GetPosX() : doc.GetPosY();
}
int Across(const CTilmakDoc& doc, const Side& side)
{
    return side.axis == MapAxis::Width ? doc.GetPosY() : doc.GetPosX();
}

constexpr char kUnboundHeading[] =
    "\n\n这个桌面不把按键直接交给抓图：以 tilmak --hotkey 开头的一行，请先在桌面的键盘设置中把一个按键绑定到这条"
    "命令，按下它即执行该行的操作：";

QString Caption(const Side& side)
{
    return QString::fromUtf8(side.info->caption);
}

// Runs the side's sheet with the action done on its page.
std::vector<QString> RunSheet(CaptureDialogRig& rig, const Side& side,
                              std::function<void(CMapSizeDlg*, CPropertySheet*)> action)
{
    CMessageBoxWatcher boxes;
    CModalScript script;
    script.Then(SheetOn<CMapSizeDlg>, [&] { action(ActivePage<CMapSizeDlg>(), ActiveSheet()); });
    script.Start();
    side.run(rig.pView, rig.app);
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(rig.app.*side.openPage, nullptr) << "the page is no longer announced";
    return boxes.texts;
}

} // namespace

TEST(MapSizePage, ANewPageShowsTheTotalAndMeasuresFromPositionZero)
{
    for (const Side& side : kSides) {
        SCOPED_TRACE(side.info->caption);
        CaptureDialogRig rig;
        rig.doc.SetRegion(kMapWindow);
        rig.doc.SetMapTotal(side.axis, 1234);
        // Left over from an earlier measurement.
        rig.doc.RestoreWalk(side.axis == MapAxis::Width ? WalkState{777, 55} : WalkState{55, 777});
        // Drags measure what the map moved: here it follows them past its edges.
        rig.desktop.SetClamping(false);
        RunSheet(rig, side, [&](CMapSizeDlg* pPage, CPropertySheet* pSheet) {
            const MapSizePageInfo& info = *side.info;
            EXPECT_EQ(pSheet->windowTitle(), Caption(side));
            EXPECT_EQ(rig.app.*side.openPage, pPage);
            EXPECT_TRUE(ButtonOf(pPage, info.nDetectedRadio)->isChecked());
            EXPECT_FALSE(ButtonOf(pPage, info.nTypedRadio)->isChecked());
            EXPECT_FALSE(EditOf(pPage, info.nTotalEdit)->isEnabled());
            EXPECT_EQ(pPage->GetDlgItemText(info.nTotalEdit), QStringLiteral("1234"));
            EXPECT_EQ(pPage->GetDlgItemText(info.nMeasuredLabel), QStringLiteral("1234"));
            EXPECT_EQ(rig.doc.GetMode(), info.bWidth ? CaptureMode::MeasuringWidth : CaptureMode::MeasuringHeight);
            EXPECT_EQ(Along(rig.doc, side), 0);
            EXPECT_EQ(Across(rig.doc, side), 55) << "only the page's own dimension starts over";
            EXPECT_EQ(rig.doc.GetDirection(), DirectionOfHotKey(side.forward));
            EXPECT_EQ(rig.Registered(), kMeasuringIds);
            EXPECT_EQ(std::vector<int>(rig.hotkeys.calls.begin(), rig.hotkeys.calls.end()),
                      (std::vector<int>{AUTOSTART, AUTOSTOP, CAPDIR_LEFT, CAPDIR_RIGHT, CAPDIR_UP, CAPDIR_DOWN,
                                        CAPDIR_LEFT10, CAPDIR_RIGHT10, CAPDIR_UP10, CAPDIR_DOWN10}));
            // The hotkey lines: the combination, " : ", the description.
            EXPECT_EQ(pPage->GetDlgItemText(IDC_HOTKEY_RIGHT), QStringLiteral("Ctrl + Right : 向地图右侧拖曳1屏"));
            EXPECT_EQ(pPage->GetDlgItemText(IDC_HOTKEY_UP10),
                      QStringLiteral("Ctrl + Shift + Up : 向地图上方拖曳1/10屏"));
            EXPECT_EQ(pPage->GetDlgItemText(IDC_HOTKEY_AUTOSTART), QStringLiteral("F9 : 自动截屏+拖曳 开启"));

            // Measuring through the hotkeys as they arrive: the page shows each new total.
            rig.Hotkey(side.forward);
            rig.Hotkey(side.forward);
            const int measured = 2 * side.step + side.size;
            EXPECT_EQ(rig.doc.GetMapTotal(side.axis), measured);
            EXPECT_EQ(pPage->GetDlgItemText(info.nMeasuredLabel), QString::number(measured));
            EXPECT_EQ(pPage->GetDlgItemText(info.nTotalEdit), QString::number(measured));
            // Drags across only move past blank areas.
            rig.Hotkey(side.forward == CAPDIR_RIGHT ? CAPDIR_DOWN : CAPDIR_RIGHT);
            EXPECT_EQ(rig.doc.GetMapTotal(side.axis), measured);
            // Back past the start: a negative total, shown as the number it is.
            for (int i = 0; i < 3; ++i)
                rig.Hotkey(side.backward);
            EXPECT_EQ(pPage->GetDlgItemText(info.nMeasuredLabel), QString::number(-side.step + side.size));
            rig.Hotkey(side.forward);
            pSheet->PressButton(PSBTN_OK);
        });
        EXPECT_EQ(rig.doc.GetMapTotal(side.axis), side.size) << "the detected total stays";
        EXPECT_EQ(rig.doc.GetCaptureMode(), 0);
        EXPECT_TRUE(rig.Registered().empty());
        EXPECT_EQ(rig.doc.GetPosX(), 0);
        EXPECT_EQ(rig.doc.GetDirection(), DragDirection::Right) << "on both pages";
    }
}

// A key another program holds stays listed, marked, and the heading of the lines says what the
// mark means and where the keys are changed; with none refused the page reads as ever. Where the
// desktop does not hand a key to the program (no shortcut backend, or its portal gave that one no
// key), its line is the command to bind and the heading says so; a key the portal chose is shown.
TEST(MapSizePage, HotkeysThatCannotReachTheProgramAreMarked)
{
    struct Case {
        const char* name;
        HotKeyReach reach;
        std::set<int> refused;
        const char* autostart; // the lines of F9, Ctrl + Right and Ctrl + Shift + Up
        const char* right;
        const char* up10;
        const char* heading; // how the instruction ends
    };
    const Case cases[] = {
        {"none refused",
         {},
         {},
         "F9 : 自动截屏+拖曳 开启",
         "Ctrl + Right : 向地图右侧拖曳1屏",
         "Ctrl + Shift + Up : 向地图上方拖曳1/10屏",
         "\n\n可使用的快捷键："},
        {"F9 and Ctrl + Shift + Up refused",
         {},
         {AUTOSTART, CAPDIR_UP10},
         "* F9 : 自动截屏+拖曳 开启",
         "Ctrl + Right : 向地图右侧拖曳1屏",
         "* Ctrl + Shift + Up : 向地图上方拖曳1/10屏",
         "\n\n可使用的快捷键（标 * 的未能注册，可在 抓图 > 选项 中更改）："},
        {"no key reaches the program",
         {HotKeyDelivery::CommandLine, {}},
         {},
         "tilmak --hotkey autostart : 自动截屏+拖曳 开启",
         "tilmak --hotkey right : 向地图右侧拖曳1屏",
         "tilmak --hotkey up10 : 向地图上方拖曳1/10屏",
         kUnboundHeading},
        {"the portal chose keys for some",
         {HotKeyDelivery::PortalShortcuts, {{CAPDIR_RIGHT, "Ctrl+Right"}, {CAPDIR_UP10, "Shift+Ctrl+Up"}}},
         {},
         "tilmak --hotkey autostart : 自动截屏+拖曳 开启",
         "Ctrl+Right : 向地图右侧拖曳1屏",
         "Shift+Ctrl+Up : 向地图上方拖曳1/10屏",
         kUnboundHeading},
    };
    for (const Side& side : kSides)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(side.info->caption) + ", " + c.name);
            CaptureDialogRig rig;
            rig.doc.SetRegion(kMapWindow);
            rig.hotkeys.refused = c.refused;
            rig.app.hotKeyReach = c.reach;
            RunSheet(rig, side, [&](CMapSizeDlg* pPage, CPropertySheet* pSheet) {
                EXPECT_EQ(pPage->GetDlgItemText(IDC_HOTKEY_AUTOSTART), QString::fromUtf8(c.autostart));
                EXPECT_EQ(pPage->GetDlgItemText(IDC_HOTKEY_RIGHT), QString::fromUtf8(c.right));
                EXPECT_EQ(pPage->GetDlgItemText(IDC_HOTKEY_UP10), QString::fromUtf8(c.up10));
                EXPECT_EQ(pPage->GetDlgItemText(IDC_MAPSIZE_INSTRUCTION),
                          QString::fromUtf8(side.info->instruction) + QString::fromUtf8(c.heading));
                std::vector<int> registered;
                for (int id : kMeasuringIds)
                    if (!c.refused.count(id))
                        registered.push_back(id);
                EXPECT_EQ(rig.Registered(), registered);
                pSheet->PressButton(PSBTN_CANCEL);
            });
            EXPECT_TRUE(rig.Registered().empty());
        }
}

TEST(MapSizePage, RadiosResetAndTheTotalThatOkStores)
{
    struct Case {
        const char* name;
        std::function<void(CaptureDialogRig&, CMapSizeDlg*)> action;
        int pressButton; // PSBTN_OK or PSBTN_CANCEL
        int expected;    // the document's total afterwards
    };
    const Case cases[] = {
        {"typed total, OK stores it",
         [](CaptureDialogRig&, CMapSizeDlg* p) {
             ButtonOf(p, p->GetInfo().nTypedRadio)->click();
             QLineEdit* pEdit = EditOf(p, p->GetInfo().nTotalEdit);
             EXPECT_TRUE(pEdit->isEnabled());
             EXPECT_EQ(p->focusWidget(), pEdit);
             EXPECT_EQ(pEdit->selectedText(), QStringLiteral("500")) << "the whole number selected";
             pEdit->setText(QStringLiteral("4321"));
         },
         PSBTN_OK, 4321},
        {"typed, then back to detected: nothing stored",
         [](CaptureDialogRig&, CMapSizeDlg* p) {
             ButtonOf(p, p->GetInfo().nTypedRadio)->click();
             EditOf(p, p->GetInfo().nTotalEdit)->setText(QStringLiteral("4321"));
             ButtonOf(p, p->GetInfo().nDetectedRadio)->click();
             EXPECT_FALSE(EditOf(p, p->GetInfo().nTotalEdit)->isEnabled());
             EXPECT_EQ(p->m_nTotal, 4321);
         },
         PSBTN_OK, 500},
        {"typed 0 is stored by OK without a word",
         [](CaptureDialogRig&, CMapSizeDlg* p) {
             ButtonOf(p, p->GetInfo().nTypedRadio)->click();
             EditOf(p, p->GetInfo().nTotalEdit)->setText(QStringLiteral("0"));
         },
         PSBTN_OK, 0},
        {"reset: measuring starts again from zero",
         [](CaptureDialogRig& rig, CMapSizeDlg* p) {
             rig.Hotkey(p->GetInfo().bWidth ? CAPDIR_RIGHT : CAPDIR_DOWN);
             ButtonOf(p, IDC_MAPSIZE_RESET)->click();
             EXPECT_EQ(p->GetDlgItemText(p->GetInfo().nMeasuredLabel), QStringLiteral("0"));
             EXPECT_EQ(p->GetDlgItemText(p->GetInfo().nTotalEdit), QStringLiteral("0"));
             EXPECT_TRUE(ButtonOf(p, p->GetInfo().nDetectedRadio)->isChecked());
             EXPECT_EQ(rig.doc.GetPosX(), 0);
             EXPECT_EQ(rig.doc.GetPosY(), 0);
             EXPECT_EQ(rig.doc.GetPendingDir(), DragDirection::None);
             EXPECT_EQ(rig.doc.GetMode(),
                       p->GetInfo().bWidth ? CaptureMode::MeasuringWidth : CaptureMode::MeasuringHeight);
             EXPECT_EQ(rig.Registered(), kMeasuringIds);
             rig.Hotkey(p->GetInfo().bWidth ? CAPDIR_RIGHT10 : CAPDIR_DOWN10);
         },
         PSBTN_OK, -1 /* a tenth of the region plus the region */},
        {"Cancel keeps the measured total",
         [](CaptureDialogRig& rig, CMapSizeDlg* p) {
             ButtonOf(p, p->GetInfo().nTypedRadio)->click();
             EditOf(p, p->GetInfo().nTotalEdit)->setText(QStringLiteral("9999"));
             rig.Hotkey(p->GetInfo().bWidth ? CAPDIR_RIGHT : CAPDIR_DOWN);
         },
         PSBTN_CANCEL, -2 /* one step plus the region */},
    };
    for (const Side& side : kSides) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << side.info->caption << ": " << c.name);
            CaptureDialogRig rig;
            rig.doc.SetRegion(kMapWindow);
            rig.doc.SetMapTotal(side.axis, 500);
            rig.GiveContent();
            const std::vector<QString> texts = RunSheet(rig, side, [&](CMapSizeDlg* pPage, CPropertySheet* pSheet) {
                c.action(rig, pPage);
                pSheet->PressButton(c.pressButton);
            });
            const int expected = c.expected == -1   ? side.size / 10 + side.size
                                 : c.expected == -2 ? side.step + side.size
                                                    : c.expected;
            EXPECT_EQ(rig.doc.GetMapTotal(side.axis), expected);
            EXPECT_EQ(rig.doc.GetCaptureMode(), 0);
            EXPECT_TRUE(rig.Registered().empty());
            // OK with a changed total clears captured content after saying so; Cancel never does.
            const bool bCleared = c.pressButton == PSBTN_OK && expected != 500;
            EXPECT_EQ(texts, bCleared ? std::vector<QString>{QString::fromUtf8(side.info->changedMessage)}
                                      : std::vector<QString>{});
            EXPECT_EQ(rig.ContentCleared(), bCleared);
        }
    }
}

TEST(MapSizePage, AChangedTotalClearsOnlyModifiedContent)
{
    struct Case {
        bool bModified;
        int typed;
        bool bCleared;
    };
    const Case cases[] = {{false, 3000, false}, {true, 500, false}, {true, 3000, true}};
    for (const Side& side : kSides) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << side.info->caption << " modified " << c.bModified << " typed " << c.typed);
            CaptureDialogRig rig;
            rig.doc.SetRegion(kMapWindow);
            rig.doc.SetMapTotal(side.axis, 500);
            rig.GiveContent();
            rig.doc.SetModifiedFlag(c.bModified);
            int updates = 0;
            struct Counter : IDocumentView {
                int* p;
                void OnUpdate(int nHint) override { *p += nHint == 0; }
            } counter;
            counter.p = &updates;
            rig.doc.AddView(&counter);
            RunSheet(rig, side, [&](CMapSizeDlg* pPage, CPropertySheet* pSheet) {
                ButtonOf(pPage, side.info->nTypedRadio)->click();
                EditOf(pPage, side.info->nTotalEdit)->setText(QString::number(c.typed));
                pSheet->GetButton(PSBTN_OK)->click();
            });
            rig.doc.RemoveView(&counter);
            EXPECT_EQ(rig.doc.GetMapTotal(side.axis), c.typed);
            EXPECT_EQ(rig.doc.GetImage().GetPixelIndex(3, 4) == 0, c.bCleared);
            EXPECT_EQ(updates, 1) << "the views take the new size";
        }
    }
}
