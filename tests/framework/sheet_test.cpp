// The property sheet's life cycle as pages see it, in wizard and tabbed mode: which page hears
// what and when, the wizard buttons the pages set, refusals that keep the sheet where it is, and
// the OK and Cancel processing of the pages created so far.
#include <string>
#include <vector>

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include "framework/dataexchange.h"
#include "framework/messagebox.h"
#include "framework/propertypage.h"
#include "framework/propertysheet.h"
#include "modalscript.h"

namespace {

using Log = std::vector<std::string>;

// A page that writes down every call of the sheet and answers as told. Its edit 100 holds a
// number from 0 to 10, checked when the page is left.
class CLoggingPage : public CPropertyPage {
public:
    CLoggingPage(std::string name, Log& log, int nTemplate = 0)
        : CPropertyPage(nTemplate), m_name(std::move(name)), m_log(log)
    {
        SetTemplate(QString::fromStdString(m_name), 200, 100);
        AddStatic(IDC_STATIC, QStringLiteral("值"), 10, 10, 20, 8);
        AddEdit(100, 40, 8, 40, 14);
    }

    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, 100, m_nValue);
        DDV_MinMaxInt(pDX, m_nValue, 0, 10);
    }
    bool OnInitDialog() override
    {
        Write("Init");
        return CPropertyPage::OnInitDialog();
    }
    bool OnSetActive() override
    {
        Write("SetActive");
        if (m_nWizButtons && GetParentSheet())
            GetParentSheet()->SetWizardButtons(m_nWizButtons);
        return CPropertyPage::OnSetActive() && bAcceptActive;
    }
    bool OnKillActive() override
    {
        Write("KillActive");
        return CPropertyPage::OnKillActive();
    }
    void OnOK() override { Write("OK"); }
    void OnCancel() override { Write("Cancel"); }
    bool OnApply() override
    {
        Write("Apply");
        return bAcceptApply && CPropertyPage::OnApply();
    }
    bool OnQueryCancel() override
    {
        Write("QueryCancel");
        return bAcceptCancel;
    }
    int OnWizardBack() override
    {
        Write("WizardBack");
        return nBackResult;
    }
    int OnWizardNext() override
    {
        Write("WizardNext");
        return nNextResult;
    }
    bool OnWizardFinish() override
    {
        Write("WizardFinish");
        return bAcceptFinish;
    }

    QLineEdit* Edit() const { return qobject_cast<QLineEdit*>(GetDlgItem(100)); }

    int m_nValue = 5;
    unsigned m_nWizButtons = 0;
    int nNextResult = 0;
    int nBackResult = 0;
    bool bAcceptFinish = true;
    bool bAcceptCancel = true;
    bool bAcceptApply = true;
    bool bAcceptActive = true;

private:
    void Write(const char* what) { m_log.push_back(m_name + ":" + what); }
    std::string m_name;
    Log& m_log;
};

struct Pages {
    Log log;
    CLoggingPage a{"A", log, 201};
    CLoggingPage b{"B", log, 202};
    CLoggingPage c{"C", log, 203};
    void AddTo(CPropertySheet& sheet)
    {
        sheet.AddPage(&a);
        sheet.AddPage(&b);
        sheet.AddPage(&c);
    }
    // The calls since the last Take.
    Log Take()
    {
        Log taken;
        taken.swap(log);
        return taken;
    }
};

CPropertySheet* ActiveSheet()
{
    return dynamic_cast<CPropertySheet*>(QApplication::activeModalWidget());
}

bool SheetUp()
{
    CPropertySheet* pSheet = ActiveSheet();
    return pSheet && pSheet->isVisible();
}

} // namespace

TEST(PropertySheetWizard, PagesHearEachStepAndMayRefuseIt)
{
    Pages pages;
    pages.a.m_nWizButtons = PSWIZB_NEXT;
    pages.c.m_nWizButtons = PSWIZB_BACK | PSWIZB_FINISH;
    CPropertySheet sheet;
    pages.AddTo(sheet);
    sheet.SetWizardMode();
    CMessageBoxWatcher boxes;
    CModalScript script;
    script.Then(SheetUp, [&] {
        EXPECT_EQ(pages.Take(), (Log{"A:Init", "A:SetActive"}));
        EXPECT_EQ(sheet.windowTitle(), QStringLiteral("A")) << "no caption: the page's";
        EXPECT_FALSE(sheet.GetButton(PSBTN_BACK)->isEnabled());
        EXPECT_TRUE(sheet.GetButton(PSBTN_NEXT)->isEnabled());
        EXPECT_TRUE(sheet.GetButton(PSBTN_NEXT)->isVisible());
        EXPECT_FALSE(sheet.GetButton(PSBTN_FINISH)->isVisible());
        EXPECT_TRUE(sheet.GetButton(PSBTN_NEXT)->isDefault());
        EXPECT_EQ(sheet.GetButton(PSBTN_OK), nullptr);
        sheet.GetButton(PSBTN_NEXT)->click();
        // B sets no buttons: they stay as A left them.
        EXPECT_EQ(pages.Take(), (Log{"A:WizardNext", "A:KillActive", "B:Init", "B:SetActive"}));
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        EXPECT_EQ(sheet.windowTitle(), QStringLiteral("B"));
        EXPECT_FALSE(sheet.GetButton(PSBTN_BACK)->isEnabled());

        // The page refuses in OnWizardNext: no validation, no move.
        pages.b.nNextResult = -1;
        sheet.PressButton(PSBTN_NEXT);
        EXPECT_EQ(pages.Take(), (Log{"B:WizardNext"}));
        EXPECT_EQ(sheet.GetActiveIndex(), 1);

        // A value out of range: one prompt, the page stays, its edit has the focus.
        pages.b.nNextResult = 0;
        pages.b.Edit()->setText(QStringLiteral("11"));
        sheet.PressButton(PSBTN_NEXT);
        EXPECT_EQ(pages.Take(), (Log{"B:WizardNext", "B:KillActive"}));
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        EXPECT_EQ(boxes.texts, (std::vector<QString>{QStringLiteral("请输入一个在 0 和 10 之间的整数。")}));
        EXPECT_EQ(sheet.focusWidget(), pages.b.Edit());
        EXPECT_EQ(pages.b.Edit()->selectedText(), QStringLiteral("11"));

        pages.b.Edit()->setText(QStringLiteral("7"));
        sheet.PressButton(PSBTN_NEXT);
        EXPECT_EQ(pages.Take(), (Log{"B:WizardNext", "B:KillActive", "C:Init", "C:SetActive"}));
        EXPECT_EQ(pages.b.m_nValue, 7);
        EXPECT_TRUE(sheet.GetButton(PSBTN_FINISH)->isVisible());
        EXPECT_TRUE(sheet.GetButton(PSBTN_FINISH)->isEnabled());
        EXPECT_TRUE(sheet.GetButton(PSBTN_FINISH)->isDefault());
        EXPECT_FALSE(sheet.GetButton(PSBTN_NEXT)->isVisible());
        EXPECT_TRUE(sheet.GetButton(PSBTN_BACK)->isEnabled());

        // Back: B is shown again without a second OnInitDialog.
        sheet.GetButton(PSBTN_BACK)->click();
        EXPECT_EQ(pages.Take(), (Log{"C:WizardBack", "C:KillActive", "B:SetActive"}));
        sheet.PressButton(PSBTN_NEXT);
        EXPECT_EQ(pages.Take(), (Log{"B:WizardNext", "B:KillActive", "C:SetActive"}));

        // A wizard page may name the page to go to by its template.
        pages.c.nBackResult = 201;
        sheet.PressButton(PSBTN_BACK);
        EXPECT_EQ(pages.Take(), (Log{"C:WizardBack", "C:KillActive", "A:SetActive"}));
        pages.a.nNextResult = 203;
        sheet.PressButton(PSBTN_NEXT);
        EXPECT_EQ(pages.Take(), (Log{"A:WizardNext", "A:KillActive", "C:SetActive"}));

        // Finish refused, then taken: only the active page hears of it.
        pages.c.bAcceptFinish = false;
        sheet.GetButton(PSBTN_FINISH)->click();
        EXPECT_EQ(pages.Take(), (Log{"C:WizardFinish"}));
        EXPECT_TRUE(sheet.isVisible());
        pages.c.bAcceptFinish = true;
        sheet.GetButton(PSBTN_FINISH)->click();
    });
    script.Start();
    EXPECT_EQ(sheet.DoModal(), ID_WIZFINISH);
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(pages.Take(), (Log{"C:WizardFinish"})) << "no page is applied or cancelled by Finish";
    EXPECT_EQ(boxes.texts.size(), 1u);
    EXPECT_FALSE(pages.a.IsCreated());
    EXPECT_FALSE(pages.c.IsCreated());
    EXPECT_EQ(pages.a.GetParentSheet(), &sheet);
}

TEST(PropertySheetWizard, CancelOnEachStepCancelsThePagesCreatedSoFar)
{
    struct Case {
        const char* how;
        int nStep;
        Log expected;
    };
    const Case cases[] = {
        {"button", 0, {"A:QueryCancel", "A:Cancel"}},
        {"escape", 1, {"B:QueryCancel", "A:Cancel", "B:Cancel"}},
        {"close", 2, {"C:QueryCancel", "A:Cancel", "B:Cancel", "C:Cancel"}},
        {"button", 2, {"C:QueryCancel", "A:Cancel", "B:Cancel", "C:Cancel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.how << " on step " << c.nStep);
        Pages pages;
        CPropertySheet sheet;
        pages.AddTo(sheet);
        sheet.SetWizardMode();
        CModalScript script;
        script.Then(SheetUp, [&] {
            for (int i = 0; i < c.nStep; ++i)
                sheet.PressButton(PSBTN_NEXT);
            ASSERT_EQ(sheet.GetActiveIndex(), c.nStep);
            pages.Take();
            // Refused once by the active page: nothing is cancelled and the sheet stays.
            CLoggingPage* pActive = static_cast<CLoggingPage*>(sheet.GetActivePage());
            pActive->bAcceptCancel = false;
            sheet.PressButton(PSBTN_CANCEL);
            EXPECT_EQ(pages.Take().size(), 1u);
            EXPECT_TRUE(sheet.isVisible());
            pActive->bAcceptCancel = true;
            if (std::string(c.how) == "escape")
                QTest::keyClick(&sheet, Qt::Key_Escape);
            else if (std::string(c.how) == "close")
                sheet.close();
            else
                sheet.GetButton(PSBTN_CANCEL)->click();
        });
        script.Start();
        EXPECT_EQ(sheet.DoModal(), IDCANCEL);
        EXPECT_TRUE(script.Finished());
        EXPECT_EQ(pages.Take(), c.expected);
    }
}

TEST(PropertySheetWizard, APageThatRefusesToBecomeActiveIsPassedOver)
{
    Pages pages;
    pages.b.bAcceptActive = false;
    CPropertySheet sheet;
    pages.AddTo(sheet);
    sheet.SetWizardMode();
    CModalScript script;
    script.Then(SheetUp, [&] {
        sheet.PressButton(PSBTN_NEXT);
        EXPECT_EQ(sheet.GetActiveIndex(), 2);
        EXPECT_FALSE(pages.b.isVisible());
        sheet.PressButton(PSBTN_CANCEL);
    });
    script.Start();
    sheet.DoModal();
    EXPECT_EQ(pages.Take(), (Log{"A:Init", "A:SetActive", "A:WizardNext", "A:KillActive", "B:Init", "B:SetActive",
                                 "C:Init", "C:SetActive", "C:QueryCancel", "A:Cancel", "B:Cancel", "C:Cancel"}));
}

TEST(PropertySheetTabs, OkValidatesTheActivePageThenAppliesEveryCreatedPage)
{
    Pages pages;
    CPropertySheet sheet;
    pages.AddTo(sheet);
    CMessageBoxWatcher boxes;
    CModalScript script;
    script.Then(SheetUp, [&] {
        EXPECT_EQ(sheet.GetButton(PSBTN_NEXT), nullptr);
        ASSERT_NE(sheet.GetTabBar(), nullptr);
        EXPECT_EQ(sheet.GetTabBar()->count(), 3);
        EXPECT_EQ(sheet.GetTabBar()->tabText(1), QStringLiteral("B"));
        EXPECT_TRUE(sheet.GetButton(PSBTN_OK)->isDefault());

        // A tab is left only with valid data.
        pages.a.Edit()->setText(QStringLiteral("x"));
        sheet.GetTabBar()->setCurrentIndex(1);
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        EXPECT_EQ(sheet.GetTabBar()->currentIndex(), 0);
        pages.a.Edit()->setText(QStringLiteral("3"));
        sheet.GetTabBar()->setCurrentIndex(1);
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        EXPECT_EQ(pages.Take(),
                  (Log{"A:Init", "A:SetActive", "A:KillActive", "A:KillActive", "B:Init", "B:SetActive"}));

        // OK with invalid data on the active page: one prompt, nothing applied.
        pages.b.Edit()->setText(QStringLiteral("-1"));
        sheet.GetButton(PSBTN_OK)->click();
        EXPECT_EQ(pages.Take(), (Log{"B:KillActive"}));
        EXPECT_TRUE(sheet.isVisible());

        // A page that refuses its data at OK is shown and the sheet stays open.
        pages.b.Edit()->setText(QStringLiteral("4"));
        pages.a.bAcceptApply = false;
        sheet.PressButton(PSBTN_OK);
        EXPECT_EQ(pages.Take(), (Log{"B:KillActive", "A:Apply", "A:SetActive"}));
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        pages.a.bAcceptApply = true;
        sheet.GetTabBar()->setCurrentIndex(1);
        pages.Take();
        sheet.PressButton(PSBTN_OK);
    });
    script.Start();
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_TRUE(script.Finished());
    // C was never shown, so it is neither applied nor cancelled.
    EXPECT_EQ(pages.Take(), (Log{"B:KillActive", "A:Apply", "A:OK", "B:Apply", "B:OK"}));
    EXPECT_EQ(pages.a.m_nValue, 3);
    EXPECT_EQ(pages.b.m_nValue, 4);
    EXPECT_EQ(boxes.texts, (std::vector<QString>{QStringLiteral("请输入一个整数。"),
                                                 QStringLiteral("请输入一个在 0 和 10 之间的整数。")}));
}

TEST(PropertySheetTabs, CancelLeavesTheMembersAsTheyWere)
{
    Pages pages;
    CPropertySheet sheet(QStringLiteral("选项"));
    pages.AddTo(sheet);
    CModalScript script;
    script.Then(SheetUp, [&] {
        EXPECT_EQ(sheet.windowTitle(), QStringLiteral("选项"));
        pages.a.Edit()->setText(QStringLiteral("9"));
        sheet.GetButton(PSBTN_CANCEL)->click();
    });
    script.Start();
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(pages.a.m_nValue, 5);
    EXPECT_EQ(pages.Take(), (Log{"A:Init", "A:SetActive", "A:QueryCancel", "A:Cancel"}));
}

TEST(PropertySheet, RunsAgainWithPagesCreatedAnewAndLetsPagesGoFirst)
{
    Pages pages;
    auto pSheet = std::make_unique<CPropertySheet>();
    pages.AddTo(*pSheet);
    for (int run = 0; run < 2; ++run) {
        CModalScript script;
        script.Then(SheetUp, [&] { pSheet->PressButton(PSBTN_OK); });
        script.Start();
        EXPECT_EQ(pSheet->DoModal(), IDOK);
        EXPECT_EQ(pages.Take(), (Log{"A:Init", "A:SetActive", "A:KillActive", "A:Apply", "A:OK"})) << "run " << run;
    }
    // A page may end before the sheet, or the sheet before the pages: neither deletes the other.
    {
        Log log;
        auto pExtra = std::make_unique<CLoggingPage>("X", log);
        pSheet->AddPage(pExtra.get());
        EXPECT_EQ(pSheet->GetPageCount(), 4);
        pExtra.reset();
        EXPECT_EQ(pSheet->GetPageCount(), 3);
    }
    pSheet.reset();
    EXPECT_EQ(pages.b.GetParentSheet(), nullptr);
    EXPECT_EQ(pages.b.parentWidget(), nullptr);
}
