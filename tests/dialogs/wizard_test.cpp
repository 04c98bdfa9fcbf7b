// The capture wizard: its pages in order with the buttons each offers, the region page moving on
// by itself after the framing window, the tests that keep a page from being left, Cancel on every
// step, and the open size pages announced to the application only while their sheet runs.
#include <QTest>

#include <gtest/gtest.h>

#include "dialogrig.h"

namespace {

struct WizardState {
    QString caption;
    bool bBack, bNext, bFinish;
    bool bWidthAnnounced, bHeightAnnounced;
};

WizardState StateOf(CaptureDialogRig& rig)
{
    CPropertySheet* pSheet = ActiveSheet();
    return {pSheet->windowTitle(),
            pSheet->GetButton(PSBTN_BACK)->isEnabled(),
            pSheet->GetButton(PSBTN_NEXT)->isVisible() && pSheet->GetButton(PSBTN_NEXT)->isEnabled(),
            pSheet->GetButton(PSBTN_FINISH)->isVisible() && pSheet->GetButton(PSBTN_FINISH)->isEnabled(),
            rig.app.m_pWidthDlg != nullptr,
            rig.app.m_pHeightDlg != nullptr};
}

} // namespace

TEST(CaptureWizard, RegionWidthHeightCaptureWithoutBack)
{
    CaptureDialogRig rig;
    std::vector<WizardState> seen;
    CMessageBoxWatcher boxes;
    CModalScript script;
    script.Then(SheetOn<CRegionDlg>, [&] {
        CPropertySheet* pSheet = ActiveSheet();
        seen.push_back(StateOf(rig));
        // No region yet: Next is refused.
        pSheet->GetButton(PSBTN_NEXT)->click();
        EXPECT_EQ(boxes.texts, std::vector<QString>{QStringLiteral("请先指定抓图区域")});
        EXPECT_TRUE(SheetOn<CRegionDlg>());
        // "区域设定": the framing window alone on screen, confirmed on the map.
        ButtonOf(pSheet->GetActivePage(), IDC_REGION_SETUP)->click();
    });
    script.When<CSetRegionDlg>([&](CSetRegionDlg* pDlg) {
        EXPECT_FALSE(rig.mainWnd.isVisible());
        EXPECT_EQ(ActiveSheet(), nullptr) << "the wizard is out of the way";
        TypeRegion(pDlg, "100", "100", "900", "700");
        ButtonOf(pDlg, IDOK)->click();
    });
    // On to the width page by itself; there the measuring runs.
    script.Then(SheetOn<CWidthDlg>, [&] {
        EXPECT_TRUE(rig.mainWnd.isVisible());
        EXPECT_EQ(rig.doc.GetRegion(), kMapWindow);
        seen.push_back(StateOf(rig));
        EXPECT_EQ(rig.doc.GetCaptureMode(), 2);
        EXPECT_EQ(rig.Registered(), kMeasuringIds);
        // No total yet: refused. A number that is none: refused once, and measuring goes on.
        QTest::keyClick(ActiveSheet(), Qt::Key_Return);
        CWidthDlg* pPage = ActivePage<CWidthDlg>();
        ButtonOf(pPage, IDC_WIDTH_TYPED)->click();
        EditOf(pPage, IDC_WIDTH_TOTAL)->setText(QStringLiteral("3 000"));
        QTest::keyClick(EditOf(pPage, IDC_WIDTH_TOTAL), Qt::Key_Return);
        EXPECT_EQ(boxes.texts.size(), 3u);
        EXPECT_TRUE(SheetOn<CWidthDlg>());
        EXPECT_EQ(rig.doc.GetCaptureMode(), 2);
        EXPECT_EQ(rig.Registered(), kMeasuringIds);
        EditOf(pPage, IDC_WIDTH_TOTAL)->setText(QStringLiteral("3000"));
        QTest::keyClick(EditOf(pPage, IDC_WIDTH_TOTAL), Qt::Key_Return);
    });
    script.Then(SheetOn<CHeightDlg>, [&] {
        seen.push_back(StateOf(rig));
        EXPECT_EQ(rig.doc.GetMapWidth(), 3000);
        EXPECT_EQ(rig.doc.GetCaptureMode(), 3);
        rig.Hotkey(CAPDIR_DOWN);
        rig.Hotkey(CAPDIR_DOWN);
        rig.Hotkey(CAPDIR_DOWN10);
        EXPECT_EQ(ActivePage<CHeightDlg>()->GetDlgItemText(IDC_HEIGHT_MEASURED), QStringLiteral("1620"));
        EXPECT_EQ(ActivePage<CWidthDlg>(), nullptr);
        ActiveSheet()->PressButton(PSBTN_NEXT);
    });
    script.Then(SheetOn<CStartDlg>, [&] {
        seen.push_back(StateOf(rig));
        EXPECT_EQ(rig.doc.GetMapHeight(), 1620);
        ActiveSheet()->GetButton(PSBTN_CANCEL)->click();
    });
    script.Start();
    RunCaptureWizard(rig.pView, rig.app);
    EXPECT_TRUE(script.Finished());

    const std::vector<std::tuple<QString, bool, bool, bool>> expected = {
        {QStringLiteral("抓图区域"), false, true, false},
        {QStringLiteral("地图宽度设定"), false, true, false},
        {QStringLiteral("地图高度设定"), false, true, false},
        {QStringLiteral("开始抓图"), false, false, true},
    };
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(seen[i].caption.toStdString());
        EXPECT_EQ(std::make_tuple(seen[i].caption, seen[i].bBack, seen[i].bNext, seen[i].bFinish), expected[i]);
        EXPECT_TRUE(seen[i].bWidthAnnounced);
        EXPECT_TRUE(seen[i].bHeightAnnounced);
    }
    EXPECT_EQ(boxes.texts,
              (std::vector<QString>{QStringLiteral("请先指定抓图区域"), QStringLiteral("请先指定地图总宽度"),
                                    QStringLiteral("请输入一个整数。")}));
    EXPECT_EQ(rig.app.m_pWidthDlg, nullptr);
    EXPECT_EQ(rig.app.m_pHeightDlg, nullptr);
    EXPECT_EQ(rig.doc.GetCaptureMode(), 0);
    EXPECT_TRUE(rig.Registered().empty());
    EXPECT_EQ(rig.doc.GetRegion(), kMapWindow);
    EXPECT_EQ(rig.doc.GetMapWidth(), 3000);
    EXPECT_EQ(rig.doc.GetMapHeight(), 1620);
}

TEST(CaptureWizard, CancellingTheFramingWindowStillMovesOnWhenThereIsARegion)
{
    for (bool bRegion : {false, true}) {
        SCOPED_TRACE(bRegion ? "region set" : "no region");
        CaptureDialogRig rig;
        if (bRegion)
            rig.doc.SetRegion(kMapWindow);
        CMessageBoxWatcher boxes;
        CModalScript script;
        script.Then(SheetOn<CRegionDlg>, [] { ButtonOf(ActiveSheet()->GetActivePage(), IDC_REGION_SETUP)->click(); });
        script.When<CSetRegionDlg>([](CSetRegionDlg* pDlg) { QTest::keyClick(pDlg, Qt::Key_Escape); });
        script.Then([] { return ActiveSheet() != nullptr; },
                    [&] {
                        EXPECT_EQ(SheetOn<CWidthDlg>(), bRegion);
                        EXPECT_EQ(SheetOn<CRegionDlg>(), !bRegion);
                        ActiveSheet()->PressButton(PSBTN_CANCEL);
                    });
        script.Start();
        RunCaptureWizard(rig.pView, rig.app);
        EXPECT_TRUE(script.Finished());
        EXPECT_EQ(boxes.texts,
                  bRegion ? std::vector<QString>{} : std::vector<QString>{QStringLiteral("请先指定抓图区域")});
    }
}

TEST(CaptureWizard, CancelOnEveryStepEndsMeasuringAndCaptureAndKeepsWhatWasSet)
{
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE(testing::Message() << "cancelled on step " << step);
        CaptureDialogRig rig;
        rig.doc.SetRegion(kMapWindow);
        CModalScript script;
        script.Then(SheetOn<CRegionDlg>, [&] {
            CPropertySheet* pSheet = ActiveSheet();
            // The totals typed on the pages passed.
            for (int i = 0; i < step; ++i) {
                if (auto* pPage = dynamic_cast<CMapSizeDlg*>(pSheet->GetActivePage())) {
                    ButtonOf(pPage, pPage->GetInfo().nTypedRadio)->click();
                    EditOf(pPage, pPage->GetInfo().nTotalEdit)
                        ->setText(QString::number(pPage->GetInfo().bWidth ? 3000 : 2000));
                }
                pSheet->PressButton(PSBTN_NEXT);
            }
            ASSERT_EQ(pSheet->GetActiveIndex(), step);
            if (step == 1 || step == 2)
                rig.Hotkey(step == 1 ? CAPDIR_RIGHT : CAPDIR_DOWN);
            EXPECT_FALSE(rig.Registered().empty() && step > 0);
            if (step == 3)
                rig.Hotkey(SNAP); // captured something: Cancel still asks nothing
            pSheet->close();
        });
        CMessageBoxWatcher boxes;
        script.Start();
        RunCaptureWizard(rig.pView, rig.app);
        EXPECT_TRUE(script.Finished());
        EXPECT_TRUE(boxes.texts.empty());
        EXPECT_EQ(rig.doc.GetCaptureMode(), 0);
        EXPECT_TRUE(rig.Registered().empty());
        EXPECT_EQ(rig.app.m_pWidthDlg, nullptr);
        EXPECT_EQ(rig.app.m_pHeightDlg, nullptr);
        EXPECT_EQ(rig.doc.GetRegion(), kMapWindow);
        // Width: typed and stored when passed, measured (one step and the region) when cancelled.
        EXPECT_EQ(rig.doc.GetMapWidth(), step > 1 ? 3000 : step == 1 ? 640 + 800 : 0);
        EXPECT_EQ(rig.doc.GetMapHeight(), step > 2 ? 2000 : step == 2 ? 480 + 600 : 0);
    }
}

TEST(CaptureSheets, TheOpenPagesAreAnnouncedOnlyWhileTheirSheetRuns)
{
    struct Case {
        const char* name;
        void (*run)(CTilmakView*, CTilmakAppCore&);
        bool bWidth, bHeight;
    };
    const Case cases[] = {
        {"width", RunWidthSheet, true, false},
        {"height", RunHeightSheet, false, true},
        {"start", RunStartSheet, false, false},
        {"wizard", RunCaptureWizard, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureDialogRig rig;
        rig.doc.SetRegion(kMapWindow);
        rig.doc.SetMapTotal(MapAxis::Width, 3000);
        rig.doc.SetMapTotal(MapAxis::Height, 2000);
        bool bWidth = false, bHeight = false;
        CModalScript script;
        script.Then([] { return ActiveSheet() != nullptr; },
                    [&] {
                        bWidth = rig.app.m_pWidthDlg != nullptr;
                        bHeight = rig.app.m_pHeightDlg != nullptr;
                        EXPECT_EQ(ActiveSheet()->IsWizard(), std::string(c.name) == "wizard");
                        EXPECT_EQ(ActiveSheet()->parentWidget(), &rig.mainWnd);
                        ActiveSheet()->PressButton(PSBTN_CANCEL);
                    });
        script.Start();
        c.run(rig.pView, rig.app);
        EXPECT_TRUE(script.Finished());
        EXPECT_EQ(bWidth, c.bWidth);
        EXPECT_EQ(bHeight, c.bHeight);
        EXPECT_EQ(rig.app.m_pWidthDlg, nullptr);
        EXPECT_EQ(rig.app.m_pHeightDlg, nullptr);
    }
}

TEST(CaptureSheets, TheViewsCommandsOpenThem)
{
    CaptureDialogRig rig;
    InstallCaptureCommands(rig.pView, rig.app);
    rig.doc.SetRegion(kMapWindow);
    struct Case {
        int nID;
        std::function<bool()> open;
    };
    const Case cases[] = {
        {ID_CAPTURE_REGION, [] { return ActiveFraming() != nullptr; }},
        {ID_CAPTURE_WIZARD, SheetOn<CRegionDlg>},
        {ID_CAPTURE_WIDTH, SheetOn<CWidthDlg>},
        {ID_CAPTURE_HEIGHT, SheetOn<CHeightDlg>},
        {ID_CAPTURE_START, SheetOn<CStartDlg>},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nID);
        CModalScript script;
        script.Then(c.open, [] {
            if (CSetRegionDlg* pDlg = ActiveFraming())
                pDlg->reject();
            else
                ActiveSheet()->PressButton(PSBTN_CANCEL);
        });
        script.Start();
        EXPECT_TRUE(rig.pView->OnCmdMsg(c.nID, nullptr));
        EXPECT_TRUE(script.Finished());
    }
}
