// The capture windows and the options in the language the locale chooses: the framing window, the
// wizard's pages and the options sheet's pages, each checked for Chinese left over (in English)
// and for texts their controls cut off (in both languages), with a picture of each left in the
// build folder (language/) for a person to look at.
#include <QDir>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include "dialogrig.h"
#include "dialogs/optionssheet.h"
#include "framework/uilanguage.h"
#include "uitextcheck.h"

namespace {

struct Seen {
    QString window;
    QStringList chinese;
    QStringList cutOff;
};

class CaptureWindowsInLanguage : public testing::TestWithParam<UiLanguage> {
public:
    void SetUp() override { ASSERT_TRUE(InstallUiLanguage(GetParam())); }
    void TearDown() override { InstallUiLanguage(UiLanguage::Chinese); }

    // Looks at a window as the user sees it now.
    void Look(QWidget* pWindow, const QString& name)
    {
        QTest::qWait(10);
        seen.push_back({name, uitext::ChineseTexts(pWindow), uitext::CutOffTexts(pWindow)});
        const QString folder = QStringLiteral(TILMAK_LANGUAGE_SCREENS_DIR);
        QDir().mkpath(folder);
        const QString language = GetParam() == UiLanguage::English ? QStringLiteral("en") : QStringLiteral("zh");
        pWindow->grab().save(QStringLiteral("%1/%2-%3.png").arg(folder, language, name));
    }

    void ExpectAllRight(const std::vector<QString>& expectedWindows)
    {
        std::vector<QString> windows;
        for (const Seen& s : seen) {
            windows.push_back(s.window);
            if (GetParam() == UiLanguage::English)
                EXPECT_TRUE(s.chinese.isEmpty()) << s.window.toStdString() << ":\n"
                                                 << s.chinese.join("\n").toStdString();
            EXPECT_TRUE(s.cutOff.isEmpty()) << s.window.toStdString() << ":\n" << s.cutOff.join("\n").toStdString();
        }
        EXPECT_EQ(windows, expectedWindows);
    }

    std::vector<Seen> seen;
};

// The wizard from the region page to the start page, each window looked at under its name and
// the suffix.
void WalkTheWizard(CaptureWindowsInLanguage& test, CaptureDialogRig& rig, const QString& suffix)
{
    CModalScript script;
    script.Then(SheetOn<CRegionDlg>, [&] {
        test.Look(ActiveSheet(), QStringLiteral("region") + suffix);
        ButtonOf(ActiveSheet()->GetActivePage(), IDC_REGION_SETUP)->click();
    });
    script.When<CSetRegionDlg>([&](CSetRegionDlg* pDlg) {
        TypeRegion(pDlg, "100", "100", "900", "700");
        test.Look(pDlg, QStringLiteral("framing") + suffix);
        ButtonOf(pDlg, IDOK)->click();
    });
    script.Then(SheetOn<CWidthDlg>, [&] {
        // A measured total shows in its pane.
        rig.Hotkey(CAPDIR_RIGHT);
        test.Look(ActiveSheet(), QStringLiteral("width") + suffix);
        ActiveSheet()->PressButton(PSBTN_NEXT);
    });
    script.Then(SheetOn<CHeightDlg>, [&] {
        rig.Hotkey(CAPDIR_DOWN);
        test.Look(ActiveSheet(), QStringLiteral("height") + suffix);
        ActiveSheet()->PressButton(PSBTN_NEXT);
    });
    script.Then(SheetOn<CStartDlg>, [&] {
        // The instructions with the hotkeys, once the mosaic is prepared.
        EXPECT_TRUE(QTest::qWaitFor(
            [] { return ActivePage<CStartDlg>()->GetDlgItemText(IDC_START_TEXT) != Tr::tr(kStartWaitingText); }));
        test.Look(ActiveSheet(), QStringLiteral("start") + suffix);
        ActiveSheet()->GetButton(PSBTN_CANCEL)->click();
    });
    script.Start();
    RunCaptureWizard(rig.pView, rig.app);
    EXPECT_TRUE(script.Finished());
}

TEST_P(CaptureWindowsInLanguage, WizardPagesAndFramingWindow)
{
    CaptureDialogRig rig;
    WalkTheWizard(*this, rig, QString());
    ExpectAllRight({"region", "framing", "width", "height", "start"});
}

// Where the window's position is not the region (Wayland): the longer explanation and the Frame
// button fit.
TEST_P(CaptureWindowsInLanguage, FramingWindowWhereItsPositionIsUnknown)
{
    CSetRegionDlg::s_bWindowPositionKnown = false;
    CaptureDialogRig rig;
    CModalScript script;
    script.When<CSetRegionDlg>([&](CSetRegionDlg* pDlg) {
        Look(pDlg, QStringLiteral("framing-wayland"));
        pDlg->reject();
    });
    script.Start();
    RegionSetup(rig.pView);
    CSetRegionDlg::s_bWindowPositionKnown.reset();
    EXPECT_TRUE(script.Finished());
    ExpectAllRight({"framing-wayland"});
}

// Hotkeys another program holds: the marked lines, and the longer heading and note that explain
// the mark, fit the pages.
TEST_P(CaptureWindowsInLanguage, WizardPagesWithHotkeysAnotherProgramHolds)
{
    CaptureDialogRig rig;
    rig.hotkeys.refused = {AUTOSTART, CAPDIR_RIGHT, CAPDIR_DOWN10, SNAP};
    WalkTheWizard(*this, rig, QStringLiteral("-refused"));
    ExpectAllRight({"region-refused", "framing-refused", "width-refused", "height-refused", "start-refused"});
}

// Where no key reaches the program (a desktop without a shortcut backend): the commands in place of
// the keys, the heading that says how to bind them, and the countdown button fit the pages.
TEST_P(CaptureWindowsInLanguage, WizardPagesWhereNoKeyReachesTheProgram)
{
    CaptureDialogRig rig;
    rig.app.SetHotKeyService(nullptr);
    rig.app.hotKeyReach = {HotKeyDelivery::CommandLine, {}};
    WalkTheWizard(*this, rig, QStringLiteral("-unbound"));
    ExpectAllRight({"region-unbound", "framing-unbound", "width-unbound", "height-unbound", "start-unbound"});
}

TEST_P(CaptureWindowsInLanguage, OptionsPages)
{
    CaptureDialogRig rig;
    CModalScript script;
    script.Then([] { return ActiveSheet() != nullptr; },
                [&] {
                    CPropertySheet* pSheet = ActiveSheet();
                    Look(pSheet, QStringLiteral("options-hotkeys"));
                    pSheet->GetTabBar()->setCurrentIndex(1);
                    Look(pSheet, QStringLiteral("options-parameters"));
                    pSheet->GetButton(PSBTN_CANCEL)->click();
                });
    script.Start();
    RunOptionsSheet(&rig.mainWnd, rig.app);
    EXPECT_TRUE(script.Finished());
    ExpectAllRight({"options-hotkeys", "options-parameters"});
}

INSTANTIATE_TEST_SUITE_P(Locale, CaptureWindowsInLanguage, testing::Values(UiLanguage::Chinese, UiLanguage::English),
                         [](const testing::TestParamInfo<UiLanguage>& info) {
                             return info.param == UiLanguage::Chinese ? "Chinese" : "English";
                         });

} // namespace
