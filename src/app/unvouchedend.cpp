#include "app/unvouchedend.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "framework/messagebox.h"

QString UnvouchedWarning(const TilePlaceInWalk& place)
{
    return Tr::tr(kUnvouchedWarning).arg(place.number).arg(place.row).arg(place.column);
}

QString UnvouchedNoticeBody(const TilePlaceInWalk& place, const QString& summary)
{
    return Tr::tr(kUnvouchedNoticeOffer).arg(UnvouchedWarning(place)) + QLatin1Char('\n') + summary;
}

bool AskCaptureAgain(const TilePlaceInWalk& place, QWidget* pParent)
{
    if (!pParent)
        pParent = QApplication::activeModalWidget();
    if (!pParent)
        pParent = QApplication::activeWindow();
    QMessageBox box(pParent);
    box.setObjectName(QStringLiteral("unvouchedend"));
    box.setWindowTitle(Tr::tr(kAppTitle));
    box.setTextFormat(Qt::PlainText);
    box.setIcon(QMessageBox::Warning);
    box.setText(UnvouchedWarning(place) + QStringLiteral("\n\n") + Tr::tr(kUnvouchedBoxOffer));
    QPushButton* pAgain = box.addButton(Tr::tr(kCaptureAgainButton).arg(place.number), QMessageBox::AcceptRole);
    pAgain->setObjectName(QStringLiteral("captureagain"));
    QPushButton* pClose = box.addButton(Tr::tr(kUnvouchedCloseButton), QMessageBox::RejectRole);
    pClose->setObjectName(QStringLiteral("close"));
    box.setDefaultButton(pClose);
    box.setEscapeButton(pClose);
    box.exec();
    return box.clickedButton() == pAgain;
}
