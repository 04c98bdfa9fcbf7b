#include "framework/dialogitems.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include "framework/dataexchange.h"

CDialogItems::CDialogItems(QWidget* pHost) : m_pHost(pHost), m_units(GetDialogFont())
{
    m_pHost->setFont(GetDialogFont());
}

CDialogItems::~CDialogItems() = default;

void CDialogItems::SetTemplate(const QString& caption, int cx, int cy)
{
    m_pHost->setWindowTitle(caption);
    m_sizeTemplate = m_units.MapSize(cx, cy);
}

void CDialogItems::Place(QWidget* pControl, int nID, int x, int y, int cx, int cy)
{
    pControl->setParent(m_pHost);
    pControl->setFont(m_pHost->font());
    pControl->setGeometry(m_units.MapRect(x, y, cx, cy));
    if (nID != IDC_STATIC) {
        m_items[nID] = pControl;
        pControl->setObjectName(QStringLiteral("id%1").arg(nID));
    }
    m_controls.push_back(pControl);
    // Tab order is template order.
    for (auto it = m_controls.rbegin() + 1; it != m_controls.rend(); ++it) {
        if ((*it)->focusPolicy() & Qt::TabFocus) {
            QWidget::setTabOrder(*it, pControl);
            break;
        }
    }
}

void CDialogItems::MoveDlgItem(int nID, int x, int y, int cx, int cy)
{
    if (QWidget* pControl = GetDlgItem(nID))
        pControl->setGeometry(m_units.MapRect(x, y, cx, cy));
}

QLabel* CDialogItems::AddStatic(int nID, const QString& text, int x, int y, int cx, int cy, bool bSunken)
{
    auto* pLabel = new QLabel(text);
    pLabel->setWordWrap(true);
    pLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pLabel->setTextFormat(Qt::PlainText);
    if (bSunken) {
        pLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    Place(pLabel, nID, x, y, cx, cy);
    return pLabel;
}

QLineEdit* CDialogItems::AddEdit(int nID, int x, int y, int cx, int cy)
{
    auto* pEdit = new QLineEdit;
    Place(pEdit, nID, x, y, cx, cy);
    return pEdit;
}

QPushButton* CDialogItems::AddButton(int nID, const QString& text, int x, int y, int cx, int cy, bool bDefault)
{
    auto* pButton = new QPushButton(text);
    // As in every dialog: Enter presses the button that has the focus, else the default one.
    pButton->setAutoDefault(true);
    pButton->setDefault(bDefault);
    Place(pButton, nID, x, y, cx, cy);
    QObject::connect(pButton, &QPushButton::clicked, m_pHost, [this, nID] { Clicked(nID); });
    return pButton;
}

QRadioButton* CDialogItems::AddRadio(int nID, const QString& text, int x, int y, int cx, int cy, bool bGroup)
{
    auto* pRadio = new QRadioButton(text);
    Place(pRadio, nID, x, y, cx, cy);
    if (bGroup || m_radioGroups.empty()) {
        auto* pGroup = new QButtonGroup(m_pHost);
        pGroup->setExclusive(true);
        m_radioGroups.push_back(pGroup);
    }
    m_radioGroups.back()->addButton(pRadio, nID);
    QObject::connect(pRadio, &QRadioButton::clicked, m_pHost, [this, nID] { Clicked(nID); });
    return pRadio;
}

QCheckBox* CDialogItems::AddCheckBox(int nID, const QString& text, int x, int y, int cx, int cy)
{
    auto* pCheck = new QCheckBox(text);
    Place(pCheck, nID, x, y, cx, cy);
    QObject::connect(pCheck, &QCheckBox::clicked, m_pHost, [this, nID] { Clicked(nID); });
    return pCheck;
}

QComboBox* CDialogItems::AddComboBox(int nID, int x, int y, int cx, int cy)
{
    auto* pCombo = new QComboBox;
    Place(pCombo, nID, x, y, cx, cy);
    return pCombo;
}

QGroupBox* CDialogItems::AddGroupBox(int nID, const QString& text, int x, int y, int cx, int cy)
{
    auto* pGroup = new QGroupBox(text);
    pGroup->setFocusPolicy(Qt::NoFocus);
    Place(pGroup, nID, x, y, cx, cy);
    // The frame lies behind the controls placed on it, which are its siblings.
    pGroup->lower();
    return pGroup;
}

QWidget* CDialogItems::AddControl(int nID, QWidget* pControl, int x, int y, int cx, int cy)
{
    Place(pControl, nID, x, y, cx, cy);
    return pControl;
}

void CDialogItems::OnClicked(int nID, std::function<void()> handler)
{
    m_clickHandlers[nID] = std::move(handler);
}

void CDialogItems::Clicked(int nID)
{
    auto it = m_clickHandlers.find(nID);
    if (it != m_clickHandlers.end()) {
        const std::function<void()> handler = it->second; // may replace itself
        handler();
        return;
    }
    OnButtonClicked(nID);
}

void CDialogItems::OnButtonClicked(int) {}

QWidget* CDialogItems::GetDlgItem(int nID) const
{
    auto it = m_items.find(nID);
    return it == m_items.end() ? nullptr : it->second;
}

void CDialogItems::SetDlgItemText(int nID, const QString& text)
{
    QWidget* pItem = GetDlgItem(nID);
    if (auto* pEdit = qobject_cast<QLineEdit*>(pItem))
        pEdit->setText(text);
    else if (auto* pLabel = qobject_cast<QLabel*>(pItem))
        pLabel->setText(text);
    else if (auto* pButton = qobject_cast<QAbstractButton*>(pItem))
        pButton->setText(text);
    else if (auto* pGroup = qobject_cast<QGroupBox*>(pItem))
        pGroup->setTitle(text);
    else if (auto* pCombo = qobject_cast<QComboBox*>(pItem); pCombo && pCombo->isEditable())
        pCombo->setEditText(text);
}

QString CDialogItems::GetDlgItemText(int nID) const
{
    QWidget* pItem = GetDlgItem(nID);
    if (auto* pEdit = qobject_cast<QLineEdit*>(pItem))
        return pEdit->text();
    if (auto* pLabel = qobject_cast<QLabel*>(pItem))
        return pLabel->text();
    if (auto* pButton = qobject_cast<QAbstractButton*>(pItem))
        return pButton->text();
    if (auto* pGroup = qobject_cast<QGroupBox*>(pItem))
        return pGroup->title();
    if (auto* pCombo = qobject_cast<QComboBox*>(pItem))
        return pCombo->currentText();
    return QString();
}

void CDialogItems::SetDlgItemInt(int nID, int nValue, bool bSigned)
{
    SetDlgItemText(nID, bSigned ? QString::number(nValue) : QString::number(static_cast<unsigned>(nValue)));
}

int CDialogItems::GetDlgItemInt(int nID, bool* pTrans, bool bSigned) const
{
    const QString text = GetDlgItemText(nID);
    bool ok = false;
    int value = 0;
    if (bSigned) {
        ok = ParseDialogInt(text, value);
    } else {
        unsigned u = 0;
        ok = ParseDialogUInt(text, u);
        value = static_cast<int>(u);
    }
    if (pTrans)
        *pTrans = ok;
    return ok ? value : 0;
}

void CDialogItems::CheckRadioButton(int nFirst, int nLast, int nCheck)
{
    for (int nID = nFirst; nID <= nLast; ++nID)
        if (qobject_cast<QAbstractButton*>(GetDlgItem(nID)))
            CheckDlgButton(nID, nID == nCheck);
}

int CDialogItems::GetCheckedRadioButton(int nFirst, int nLast) const
{
    for (int nID = nFirst; nID <= nLast; ++nID)
        if (IsDlgButtonChecked(nID))
            return nID;
    return 0;
}

int CDialogItems::IsDlgButtonChecked(int nID) const
{
    auto* pButton = qobject_cast<QAbstractButton*>(GetDlgItem(nID));
    return pButton && pButton->isChecked() ? 1 : 0;
}

void CDialogItems::CheckDlgButton(int nID, int nCheck)
{
    if (auto* pButton = qobject_cast<QAbstractButton*>(GetDlgItem(nID)))
        SetButtonChecked(pButton, nCheck != 0);
}

void CDialogItems::SetButtonChecked(QAbstractButton* pButton, bool bCheck)
{
    const int nCheck = bCheck ? 1 : 0;
    // An exclusive group does not let its checked button go; unchecking one means leaving the
    // group without a checked button, which radio groups allow.
    QButtonGroup* pGroup = pButton->group();
    const bool bExclusive = pGroup && pGroup->exclusive();
    if (bExclusive && !nCheck)
        pGroup->setExclusive(false);
    pButton->setChecked(nCheck != 0);
    if (bExclusive && !nCheck)
        pGroup->setExclusive(true);
}

QList<QAbstractButton*> CDialogItems::GetRadioGroup(int nID) const
{
    auto* pButton = qobject_cast<QAbstractButton*>(GetDlgItem(nID));
    if (!pButton || !pButton->group())
        return {};
    QList<QAbstractButton*> buttons;
    for (QWidget* pControl : m_controls)
        if (auto* pRadio = qobject_cast<QAbstractButton*>(pControl); pRadio && pRadio->group() == pButton->group())
            buttons.push_back(pRadio);
    return buttons;
}

bool CDialogItems::UpdateData(bool bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return !dx.Failed();
}

void CDialogItems::DoDataExchange(CDataExchange*) {}

void CDialogItems::SetDefaultFocus()
{
    for (QWidget* pControl : m_controls) {
        if (!(pControl->focusPolicy() & Qt::TabFocus) || !pControl->isEnabled() || pControl->isHidden())
            continue;
        if (auto* pRadio = qobject_cast<QAbstractButton*>(pControl); pRadio && pRadio->group()) {
            if (QAbstractButton* pChecked = pRadio->group()->checkedButton(); pChecked && pChecked->isEnabled()) {
                pChecked->setFocus(Qt::TabFocusReason);
                return;
            }
        }
        pControl->setFocus(Qt::TabFocusReason);
        return;
    }
}
