#include "framework/propertypage.h"

#include <QTimerEvent>

#include "framework/propertysheet.h"

CPropertyPage::CPropertyPage(int nIDTemplate) : QWidget(nullptr), CDialogItems(this), m_nIDTemplate(nIDTemplate)
{
    hide();
}

CPropertyPage::~CPropertyPage()
{
    if (m_pSheet)
        m_pSheet->RemovePage(this);
}

void CPropertyPage::Create(CPropertySheet* pSheet, QWidget* pArea)
{
    m_pSheet = pSheet;
    setParent(pArea);
    m_bCreated = true;
    m_bFirstSetActive = true;
    if (OnInitDialog())
        SetDefaultFocus();
}

void CPropertyPage::Destroy()
{
    for (const auto& [nIDEvent, nQtId] : m_timers)
        killTimer(nQtId);
    m_timers.clear();
    m_bCreated = false;
    hide();
}

bool CPropertyPage::OnInitDialog()
{
    UpdateData(false);
    return true;
}

bool CPropertyPage::OnSetActive()
{
    // The first activation follows OnInitDialog, which has shown the members already.
    if (m_bFirstSetActive)
        m_bFirstSetActive = false;
    else
        UpdateData(false);
    return true;
}

bool CPropertyPage::OnKillActive()
{
    return UpdateData(true);
}

void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel() {}

bool CPropertyPage::OnApply()
{
    OnOK();
    return true;
}

bool CPropertyPage::OnQueryCancel()
{
    return true;
}

int CPropertyPage::OnWizardBack()
{
    return 0;
}

int CPropertyPage::OnWizardNext()
{
    return 0;
}

bool CPropertyPage::OnWizardFinish()
{
    return true;
}

void CPropertyPage::SetTimer(int nIDEvent, int nElapse)
{
    KillTimer(nIDEvent);
    const int nQtId = startTimer(std::max(0, nElapse), Qt::PreciseTimer);
    if (nQtId != 0)
        m_timers[nIDEvent] = nQtId;
}

void CPropertyPage::KillTimer(int nIDEvent)
{
    auto it = m_timers.find(nIDEvent);
    if (it == m_timers.end())
        return;
    killTimer(it->second);
    m_timers.erase(it);
}

void CPropertyPage::OnTimer(int) {}

void CPropertyPage::timerEvent(QTimerEvent* pEvent)
{
    for (const auto& [nIDEvent, nQtId] : m_timers) {
        if (nQtId == pEvent->timerId()) {
            OnTimer(nIDEvent);
            return;
        }
    }
    QWidget::timerEvent(pEvent);
}
