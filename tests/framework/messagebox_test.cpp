// The message box: caption "抓图", the buttons and icon of each type, and what each way of
// closing it returns.
#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "framework/messagebox.h"
#include "modalhelper.h"

namespace {

struct Seen {
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
};

// Shows a box of nType; presses the button labelled `press`, or Escape when it is empty.
int Show(unsigned nType, const QString& press, Seen& seen)
{
    WhenModal<QMessageBox>([&seen, press](QMessageBox* pBox) {
        seen.caption = pBox->windowTitle();
        seen.text = pBox->text();
        seen.icon = pBox->icon();
        for (QAbstractButton* pButton : pBox->buttons())
            seen.buttons << pButton->text();
        if (pBox->defaultButton())
            seen.defaultButton = pBox->defaultButton()->text();
        if (press.isEmpty()) {
            QTest::keyClick(pBox, Qt::Key_Escape);
            return;
        }
        for (QAbstractButton* pButton : pBox->buttons())
            if (pButton->text() == press)
                pButton->click();
    });
    return AfxMessageBox(QStringLiteral("请先指定抓图区域"), nType);
}

} // namespace

TEST(MessageBox, CaptionButtonsIconsAndAnswers)
{
    struct Case {
        unsigned nType;
        QStringList buttons;
        QMessageBox::Icon icon;
        QString defaultButton;
        QString press; // empty: Escape
        int nResult;
    };
    const QString ok = "确定", cancel = "取消", yes = "是(&Y)", no = "否(&N)";
    const Case cases[] = {
        {MB_OK, {ok}, QMessageBox::Warning, ok, ok, IDOK},
        {MB_OK, {ok}, QMessageBox::Warning, ok, "", IDOK},
        {MB_OK | MB_ICONSTOP, {ok}, QMessageBox::Critical, ok, ok, IDOK},
        {MB_OK | MB_ICONINFORMATION, {ok}, QMessageBox::Information, ok, ok, IDOK},
        {MB_OKCANCEL, {ok, cancel}, QMessageBox::Warning, ok, cancel, IDCANCEL},
        {MB_YESNO, {yes, no}, QMessageBox::Question, yes, yes, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, {yes, no}, QMessageBox::Question, no, no, IDNO},
        {MB_YESNO, {yes, no}, QMessageBox::Question, yes, "", IDNO},
        {MB_YESNOCANCEL, {yes, no, cancel}, QMessageBox::Question, yes, no, IDNO},
        {MB_YESNOCANCEL, {yes, no, cancel}, QMessageBox::Question, yes, "", IDCANCEL},
        {MB_YESNOCANCEL | MB_ICONEXCLAMATION, {yes, no, cancel}, QMessageBox::Warning, yes, yes, IDYES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << std::hex << c.nType << " pressing " << c.press.toStdString());
        Seen seen;
        EXPECT_EQ(Show(c.nType, c.press, seen), c.nResult);
        EXPECT_EQ(seen.caption, QStringLiteral("抓图"));
        EXPECT_EQ(seen.text, QStringLiteral("请先指定抓图区域"));
        EXPECT_EQ(seen.icon, c.icon);
        QStringList sorted = seen.buttons, expected = c.buttons;
        sorted.sort();
        expected.sort();
        EXPECT_EQ(sorted, expected);
        EXPECT_EQ(seen.defaultButton, c.defaultButton);
    }
}
