#include "app/aboutdlg.h"
#include "framework/uilanguage.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "framework/dialogunits.h"

CAboutDlg::CAboutDlg(QWidget* pParent, const QString& settingsPath) : QDialog(pParent)
{
    setWindowTitle(Tr::tr("关于 Tilmak"));
    setFont(GetDialogFont());
    const CDialogUnits du(font());
    setFixedSize(du.MapSize(235, settingsPath.isEmpty() ? 55 : 80));

    auto* pIcon = new QLabel(this);
    const QRect rcIcon = du.MapRect(11, 17, 20, 20);
    pIcon->setGeometry(rcIcon);
    pIcon->setPixmap(QIcon(QStringLiteral(":/tilmak.svg")).pixmap(rcIcon.size()));

    auto* pText = new QLabel(Tr::tr("Quorvel 1.0 版"), this);
    pText->setGeometry(du.MapRect(40, 10, 119, 8).adjusted(0, 0, 0, du.MapY(2)));

    auto* pOk = new QPushButton(Tr::tr("确定"), this);
    pOk->setGeometry(du.MapRect(178, 7, 50, 14));
    pOk->setDefault(true);
    connect(pOk, &QPushButton::clicked, this, &QDialog::accept);

    if (!settingsPath.isEmpty()) {
        m_pSettingsText = new QLabel(Tr::tr("设置文件：%1").arg(settingsPath), this);
        m_pSettingsText->setGeometry(du.MapRect(40, 30, 188, 44));
        m_pSettingsText->setWordWrap(true);
        m_pSettingsText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_pSettingsText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
}
