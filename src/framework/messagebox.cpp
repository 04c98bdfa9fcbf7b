#include "framework/messagebox.h"
#include "framework/uilanguage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::Icon IconFor(unsigned nType)
{
    switch (nType & MB_ICONMASK) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        break;
    }
    // No icon named: OK boxes are warnings and questions are questions.
    switch (nType & MB_TYPEMASK) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
        return QMessageBox::Question;
    default:
        return QMessageBox::Warning;
    }
}

} // namespace

int AfxMessageBox(const QString& text, unsigned nType, QWidget* pParent)
{
    if (!pParent)
        pParent = QApplication::activeModalWidget();
    if (!pParent)
        pParent = QApplication::activeWindow();

    QMessageBox box(pParent);
    box.setWindowTitle(Tr::tr(kAppTitle));
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setIcon(IconFor(nType));

    struct Choice {
        QAbstractButton* pButton;
        int nResult;
    };
    Choice choices[3] = {};
    int nCount = 0;
    auto add = [&](const char* label, QMessageBox::ButtonRole role, int nResult) {
        choices[nCount++] = {box.addButton(Tr::tr(label), role), nResult};
    };
    switch (nType & MB_TYPEMASK) {
    case MB_OKCANCEL:
        add(QT_TRANSLATE_NOOP("Tr", "确定"), QMessageBox::AcceptRole, IDOK);
        add(QT_TRANSLATE_NOOP("Tr", "取消"), QMessageBox::RejectRole, IDCANCEL);
        break;
    case MB_YESNOCANCEL:
        add(QT_TRANSLATE_NOOP("Tr", "是(&Y)"), QMessageBox::YesRole, IDYES);
        add(QT_TRANSLATE_NOOP("Tr", "否(&N)"), QMessageBox::NoRole, IDNO);
        add(QT_TRANSLATE_NOOP("Tr", "取消"), QMessageBox::RejectRole, IDCANCEL);
        break;
    case MB_YESNO:
        add(QT_TRANSLATE_NOOP("Tr", "是(&Y)"), QMessageBox::YesRole, IDYES);
        add(QT_TRANSLATE_NOOP("Tr", "否(&N)"), QMessageBox::NoRole, IDNO);
        break;
    default:
        add(QT_TRANSLATE_NOOP("Tr", "确定"), QMessageBox::AcceptRole, IDOK);
        break;
    }

    int nDefault = static_cast<int>((nType & MB_DEFMASK) >> 8);
    if (nDefault >= nCount)
        nDefault = 0;
    if (auto* pDefault = qobject_cast<QPushButton*>(choices[nDefault].pButton))
        box.setDefaultButton(pDefault);
    // Escape and the close box answer Cancel where there is one, else the last button (No, or
    // the only OK).
    box.setEscapeButton(choices[nCount - 1].pButton);

    box.exec();
    QAbstractButton* pClicked = box.clickedButton();
    for (int i = 0; i < nCount; ++i)
        if (choices[i].pButton == pClicked)
            return choices[i].nResult;
    return choices[nCount - 1].nResult;
}
