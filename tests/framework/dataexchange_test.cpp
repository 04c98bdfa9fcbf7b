// Data exchange: what counts as a number, how numbers are written, and a dialog's exchange with
// its prompts, its stop at the first refused value and the focus on the control at fault.
#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "framework/dataexchange.h"
#include "framework/dialog.h"
#include "framework/messagebox.h"
#include "modalscript.h"

TEST(DataExchange, IntegersAreDecimalWithBlanksAroundAndNoOverflow)
{
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    const Case cases[] = {
        {"0", true, 0},
        {"  42 ", true, 42},
        {"\t5\t", true, 5},
        {"+7", true, 7},
        {"-15", true, -15},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"99999999999999999999", false, 0},
        {"", false, 0},
        {"  ", false, 0},
        {"-", false, 0},
        {"12a", false, 0},
        {"1 2", false, 0},
        {"0x10", false, 0},
        {"1.0", false, 0},
        {"１２", false, 0}, // full-width digits are no number here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int value = -99;
        EXPECT_EQ(ParseDialogInt(QString::fromUtf8(c.text), value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        } else {
            EXPECT_EQ(value, -99) << "a refused text leaves the value alone";
        }
    }
    unsigned u = 0;
    EXPECT_TRUE(ParseDialogUInt(QStringLiteral("4294967295"), u));
    EXPECT_EQ(u, 4294967295u);
    EXPECT_FALSE(ParseDialogUInt(QStringLiteral("-1"), u));
    EXPECT_FALSE(ParseDialogUInt(QStringLiteral("4294967296"), u));
}

TEST(DataExchange, RealNumbersAreDecimalInAnyLocale)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"1", true, 1.0},        {" 0.25 ", true, 0.25},  {".5", true, 0.5}, {"5.", true, 5.0},
        {"-1e3", true, -1000.0}, {"+2.5E-1", true, 0.25}, {"1e", false, 0},  {"1.2.3", false, 0},
        {"abc", false, 0},       {"inf", false, 0},       {"nan", false, 0}, {"0x1p3", false, 0},
        {"1,5", false, 0},       {"1e400", false, 0},     {"", false, 0},    {".", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double value = -99;
        EXPECT_EQ(ParseDialogDouble(QString::fromUtf8(c.text), value), c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.value);
        }
    }
    // Written with the float's six significant digits, a point whatever the locale.
    EXPECT_EQ(FormatDialogFloat(1.0f), QStringLiteral("1"));
    EXPECT_EQ(FormatDialogFloat(0.25f), QStringLiteral("0.25"));
    EXPECT_EQ(FormatDialogFloat(1.1f), QStringLiteral("1.1"));
    EXPECT_EQ(FormatDialogFloat(1e7f), QStringLiteral("1e+07"));
    EXPECT_EQ(FormatDialogDouble(0.1), QStringLiteral("0.1"));
}

namespace {

// A dialog with two numbers, a real number and a radio group, exchanged in that order.
class CNumbersDlg : public CDialog {
public:
    CNumbersDlg()
    {
        SetTemplate(QStringLiteral("数字"), 200, 100);
        AddEdit(10, 10, 10, 40, 14);
        AddEdit(11, 10, 30, 40, 14);
        AddEdit(12, 10, 50, 40, 14);
        AddRadio(20, QStringLiteral("甲"), 100, 10, 40, 10, true);
        AddRadio(21, QStringLiteral("乙"), 100, 22, 40, 10, false);
        AddRadio(22, QStringLiteral("丙"), 100, 34, 40, 10, false);
        AddRadio(30, QStringLiteral("另一组"), 100, 50, 40, 10, true);
    }
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, 10, m_nFirst);
        DDV_MinMaxInt(pDX, m_nFirst, 0, 1000000);
        DDX_Text(pDX, 11, m_nSecond);
        DDX_Text(pDX, 12, m_fReal);
        DDV_MinMaxFloat(pDX, m_fReal, 0.1f, 10.0f);
        DDX_Radio(pDX, 20, m_nChoice);
    }
    QLineEdit* Edit(int nID) const { return qobject_cast<QLineEdit*>(GetDlgItem(nID)); }
    void AddOkButton() { AddButton(IDOK, QStringLiteral("确定"), 150, 80, 40, 14, true); }

    int m_nFirst = 1;
    int m_nSecond = 2;
    float m_fReal = 2.5f;
    int m_nChoice = -1;
};

} // namespace

TEST(DataExchange, ReadingStopsAtTheFirstRefusedValueWithOnePrompt)
{
    struct Case {
        const char* first;
        const char* second;
        const char* real;
        const char* prompt; // nullptr: all accepted
        int nFaultyEdit;
    };
    const Case cases[] = {
        {"100", "-3", "0.5", nullptr, 0},
        {"1000001", "x", "0.5", "请输入一个在 0 和 1000000 之间的整数。", 10},
        {"-1", "3", "0.5", "请输入一个在 0 和 1000000 之间的整数。", 10},
        {"7", "3.5", "0.5", "请输入一个整数。", 11},
        {"7", "3", "zwei", "请输入一个数字。", 12},
        {"7", "3", "10.5", "请输入一个在 0.1 和 10 之间的数字。", 12},
        {"7", "3", "1e39", "请输入一个数字。", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first + std::string(" ") + c.second + " " + c.real);
        CNumbersDlg dlg;
        dlg.show();
        dlg.UpdateData(false);
        dlg.CheckDlgButton(21, 1);
        dlg.Edit(10)->setText(QString::fromUtf8(c.first));
        dlg.Edit(11)->setText(QString::fromUtf8(c.second));
        dlg.Edit(12)->setText(QString::fromUtf8(c.real));
        CMessageBoxWatcher boxes;
        const bool ok = dlg.UpdateData(true);
        EXPECT_EQ(ok, c.prompt == nullptr);
        if (!c.prompt) {
            EXPECT_TRUE(boxes.texts.empty());
            EXPECT_EQ(dlg.m_nFirst, 100);
            EXPECT_EQ(dlg.m_nSecond, -3);
            EXPECT_FLOAT_EQ(dlg.m_fReal, 0.5f);
            EXPECT_EQ(dlg.m_nChoice, 1);
            continue;
        }
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], QString::fromUtf8(c.prompt));
        EXPECT_EQ(dlg.m_nChoice, -1) << "nothing after the refused value is read";
        EXPECT_EQ(dlg.focusWidget(), dlg.Edit(c.nFaultyEdit));
        EXPECT_EQ(dlg.Edit(c.nFaultyEdit)->selectedText(), dlg.Edit(c.nFaultyEdit)->text());
    }
}

TEST(DataExchange, WritingShowsTheMembersAndARadioGroupMayHaveNoneChecked)
{
    CNumbersDlg dlg;
    dlg.m_nFirst = -12;
    dlg.m_fReal = 0.1f;
    dlg.m_nChoice = 2;
    dlg.UpdateData(false);
    EXPECT_EQ(dlg.Edit(10)->text(), QStringLiteral("-12"));
    EXPECT_EQ(dlg.Edit(12)->text(), QStringLiteral("0.1"));
    EXPECT_EQ(dlg.GetCheckedRadioButton(20, 22), 22);
    dlg.m_nChoice = -1;
    dlg.UpdateData(false);
    EXPECT_EQ(dlg.GetCheckedRadioButton(20, 22), 0);
    dlg.CheckDlgButton(30, 1);
    EXPECT_EQ(dlg.GetCheckedRadioButton(20, 22), 0) << "another group is another group";
    dlg.Edit(10)->setText(QStringLiteral("12"));
    EXPECT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.m_nChoice, -1);
    dlg.SetDlgItemInt(11, -1, false);
    EXPECT_EQ(dlg.GetDlgItemText(11), QStringLiteral("4294967295"));
}

TEST(Dialog, OkReadsTheControlsAndStaysOpenOnARefusedValue)
{
    CNumbersDlg dlg;
    dlg.AddOkButton();
    CMessageBoxWatcher boxes;
    CModalScript script;
    script.When<CNumbersDlg>([&](CNumbersDlg* pDlg) {
        EXPECT_EQ(pDlg->Edit(10)->text(), QStringLiteral("1"));
        EXPECT_EQ(pDlg->focusWidget(), pDlg->Edit(10)) << "the first control starts with the focus";
        pDlg->Edit(11)->setText(QStringLiteral("abc"));
        QTest::keyClick(pDlg->Edit(11), Qt::Key_Return);
        EXPECT_TRUE(pDlg->isVisible());
        EXPECT_EQ(boxes.texts.size(), 1u);
        pDlg->Edit(11)->setText(QStringLiteral("8"));
        QTest::keyClick(pDlg->Edit(11), Qt::Key_Return);
    });
    script.Start();
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nSecond, 8);

    CNumbersDlg other;
    other.AddOkButton();
    CModalScript escape;
    escape.When<CNumbersDlg>([](CNumbersDlg* pDlg) {
        pDlg->Edit(10)->setText(QStringLiteral("77"));
        QTest::keyClick(pDlg, Qt::Key_Escape);
    });
    escape.Start();
    EXPECT_EQ(other.DoModal(), IDCANCEL);
    EXPECT_EQ(other.m_nFirst, 1);
}
