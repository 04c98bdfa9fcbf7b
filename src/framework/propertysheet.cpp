#include "framework/propertysheet.h"
#include "framework/uilanguage.h"

#include <algorithm>

#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QPushButton>
#include <QTabBar>

#include "framework/dialogunits.h"
#include "framework/messagebox.h"
#include "framework/propertypage.h"

namespace {

// Margins and spacing of the frame, in dialog units.
constexpr int kMargin = 7;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kButtonGap = 6;
constexpr int kTabPadding = 4;

QPushButton* MakeButton(const char* text, QWidget* pParent)
{
    auto* pButton = new QPushButton(Tr::tr(text), pParent);
    pButton->setAutoDefault(true);
    return pButton;
}

} // namespace

CPropertySheet::CPropertySheet(const QString& caption, QWidget* pParent, int nSelectPage)
    : QDialog(pParent), m_strCaption(caption), m_nStartPage(nSelectPage)
{
    setFont(GetDialogFont());
    setWindowModality(Qt::ApplicationModal);
    // A sheet has a caption and a close box, nothing to resize it with.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

CPropertySheet::~CPropertySheet()
{
    // The pages are not the sheet's: they leave it before its children go.
    for (const QPointer<CPropertyPage>& pPage : m_pages) {
        if (!pPage)
            continue;
        pPage->Destroy();
        pPage->m_pSheet = nullptr;
        pPage->setParent(nullptr);
    }
}

void CPropertySheet::AddPage(CPropertyPage* pPage)
{
    if (!pPage || GetPageIndex(pPage) >= 0)
        return;
    m_pages.emplace_back(pPage);
    pPage->m_pSheet = this;
    if (m_pTabBar)
        m_pTabBar->addTab(pPage->GetCaption());
}

void CPropertySheet::RemovePage(CPropertyPage* pPage)
{
    const int nIndex = GetPageIndex(pPage);
    if (nIndex < 0)
        return;
    pPage->Destroy();
    pPage->m_pSheet = nullptr;
    if (pPage->parent() == m_pArea)
        pPage->setParent(nullptr);
    m_pages.erase(m_pages.begin() + nIndex);
    if (m_pTabBar) {
        const QSignalBlocker blocker(m_pTabBar);
        m_pTabBar->removeTab(nIndex);
    }
    if (m_nActive == nIndex)
        m_nActive = -1;
    else if (m_nActive > nIndex)
        --m_nActive;
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const
{
    if (nPage < 0 || nPage >= GetPageCount())
        return nullptr;
    return m_pages[static_cast<std::size_t>(nPage)];
}

int CPropertySheet::GetPageIndex(const CPropertyPage* pPage) const
{
    for (std::size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i] == pPage)
            return static_cast<int>(i);
    return -1;
}

CPropertyPage* CPropertySheet::GetActivePage() const
{
    return GetPage(m_nActive);
}

void CPropertySheet::SetTitle(const QString& caption)
{
    m_strCaption = caption;
    UpdateCaption();
}

void CPropertySheet::UpdateCaption()
{
    CPropertyPage* pPage = GetActivePage();
    setWindowTitle(!m_strCaption.isEmpty() || !pPage ? m_strCaption : pPage->GetCaption());
}

// --- Frame ---

void CPropertySheet::CreateFrame()
{
    if (m_bFrameCreated)
        return;
    m_bFrameCreated = true;

    // Pages first, so that the tab order runs through the page before the buttons.
    if (!m_bWizard) {
        m_pTabBar = new QTabBar(this);
        m_pTabBar->setDrawBase(false);
        m_pTabBar->setExpanding(false);
        for (const QPointer<CPropertyPage>& pPage : m_pages)
            m_pTabBar->addTab(pPage ? pPage->GetCaption() : QString());
        connect(m_pTabBar, &QTabBar::currentChanged, this, [this](int nIndex) { OnTabChanged(nIndex); });
        m_pTabFrame = new QFrame(this);
        m_pTabFrame->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    }
    m_pArea = new QWidget(m_bWizard ? static_cast<QWidget*>(this) : m_pTabFrame);

    if (m_bWizard) {
        m_pLine = new QFrame(this);
        m_pLine->setFrameStyle(QFrame::HLine | QFrame::Sunken);
        m_pBack = MakeButton(kSheetBack, this);
        m_pNext = MakeButton(kSheetNext, this);
        m_pFinish = MakeButton(kSheetFinish, this);
        m_pCancel = MakeButton(kSheetCancel, this);
        connect(m_pBack, &QPushButton::clicked, this, [this] { OnBack(); });
        connect(m_pNext, &QPushButton::clicked, this, [this] { OnNext(); });
        connect(m_pFinish, &QPushButton::clicked, this, [this] { OnFinish(); });
        ApplyWizardButtons();
    } else {
        m_pOk = MakeButton(kSheetOk, this);
        m_pCancel = MakeButton(kSheetCancel, this);
        m_pOk->setDefault(true);
        connect(m_pOk, &QPushButton::clicked, this, [this] { OnOK(); });
    }
    connect(m_pCancel, &QPushButton::clicked, this, [this] { OnCancelButton(); });
    LayOut();
}

void CPropertySheet::LayOut()
{
    const CDialogUnits du(font());
    QSize sizePage(0, 0);
    for (const QPointer<CPropertyPage>& pPage : m_pages)
        if (pPage)
            sizePage = sizePage.expandedTo(pPage->GetTemplateSize());

    const int margin = du.MapX(kMargin);
    const QSize sizeButton = du.MapSize(kButtonWidth, kButtonHeight);
    int y = du.MapY(kMargin);
    int width = 0;
    if (m_bWizard) {
        m_pArea->setGeometry(margin, y, sizePage.width(), sizePage.height());
        y += sizePage.height() + du.MapY(4);
        width = sizePage.width() + 2 * margin;
        m_pLine->setGeometry(margin, y, sizePage.width(), 2);
        y += du.MapY(kMargin);
    } else {
        const int pad = du.MapX(kTabPadding);
        const int tabHeight = m_pTabBar->sizeHint().height();
        m_pTabBar->setGeometry(margin, y, sizePage.width() + 2 * pad, tabHeight);
        y += tabHeight - 1;
        const QSize sizeFrame(sizePage.width() + 2 * pad, sizePage.height() + 2 * du.MapY(kTabPadding));
        m_pTabFrame->setGeometry(QRect(QPoint(margin, y), sizeFrame));
        m_pArea->setGeometry(pad, du.MapY(kTabPadding), sizePage.width(), sizePage.height());
        m_pTabBar->raise();
        y += sizeFrame.height() + du.MapY(kMargin);
        width = sizeFrame.width() + 2 * margin;
    }
    for (const QPointer<CPropertyPage>& pPage : m_pages)
        if (pPage)
            pPage->resize(sizePage);

    // Buttons from the right: Cancel, then Next or Finish with Back beside it, or OK.
    int x = width - margin - sizeButton.width();
    m_pCancel->setGeometry(QRect(QPoint(x, y), sizeButton));
    x -= du.MapX(kButtonGap) + sizeButton.width();
    if (m_bWizard) {
        m_pNext->setGeometry(QRect(QPoint(x, y), sizeButton));
        m_pFinish->setGeometry(QRect(QPoint(x, y), sizeButton));
        m_pBack->setGeometry(QRect(QPoint(x - sizeButton.width(), y), sizeButton));
    } else {
        m_pOk->setGeometry(QRect(QPoint(x, y), sizeButton));
    }
    setFixedSize(width, y + sizeButton.height() + du.MapY(kMargin));
}

// --- Running ---

int CPropertySheet::DoModal()
{
    if (m_bRunning)
        return -1;
    CreateFrame();
    LayOut();
    m_bRunning = true;
    m_bEnded = false;
    m_nResult = IDCANCEL;
    m_nActive = -1;

    const int nStart = std::clamp(m_nStartPage, 0, std::max(0, GetPageCount() - 1));
    if (GetPageCount() == 0 || !ActivatePage(nStart, 1, true))
        m_bEnded = true;

    if (!m_bEnded) {
        show();
        QEventLoop loop;
        m_pLoop = &loop;
        // A page may have ended the sheet while it was being shown.
        if (!m_bEnded)
            loop.exec(QEventLoop::DialogExec);
        m_pLoop = nullptr;
    }
    hide();

    // The pages' windows end with the run; the page objects stay their owners'.
    for (const QPointer<CPropertyPage>& pPage : m_pages)
        if (pPage)
            pPage->Destroy();
    m_nActive = -1;
    m_bRunning = false;
    return m_nResult;
}

void CPropertySheet::EndDialog(int nResult)
{
    m_nResult = nResult;
    m_bEnded = true;
    hide();
    if (m_pLoop)
        m_pLoop->exit(nResult);
}

bool CPropertySheet::ActivatePage(int nPage, int nStep, bool bFocusPage)
{
    for (int i = nPage; i >= 0 && i < GetPageCount(); i += nStep) {
        CPropertyPage* pPage = GetPage(i);
        if (!pPage)
            continue;
        if (!pPage->IsCreated())
            pPage->Create(this, m_pArea);
        if (m_bEnded)
            return false;
        const int nOld = m_nActive;
        if (CPropertyPage* pOld = GetPage(nOld); pOld && pOld != pPage)
            pOld->hide();
        m_nActive = i;
        pPage->move(0, 0);
        pPage->show();
        if (m_pTabBar && m_pTabBar->currentIndex() != i) {
            m_bSwitchingTab = true;
            m_pTabBar->setCurrentIndex(i);
            m_bSwitchingTab = false;
        }
        UpdateCaption();
        if (pPage->OnSetActive()) {
            // A button of a page left behind may still count as the default one: Enter belongs
            // to the sheet's own again.
            ResetDefaultButton();
            if (bFocusPage)
                pPage->SetDefaultFocus();
            return true;
        }
        // Refused: the page is passed over.
        pPage->hide();
        m_nActive = nOld;
        if (CPropertyPage* pOld = GetPage(nOld))
            pOld->show();
        if (m_pTabBar) {
            m_bSwitchingTab = true;
            m_pTabBar->setCurrentIndex(std::max(0, nOld));
            m_bSwitchingTab = false;
        }
        UpdateCaption();
        if (nStep == 0)
            break;
    }
    return false;
}

bool CPropertySheet::SetActivePage(int nPage)
{
    if (!GetPage(nPage) || nPage == m_nActive)
        return false;
    if (!m_bRunning) {
        m_nStartPage = nPage;
        return true;
    }
    if (CPropertyPage* pActive = GetActivePage(); pActive && !pActive->OnKillActive())
        return false;
    return ActivatePage(nPage, 0, false);
}

void CPropertySheet::OnTabChanged(int nIndex)
{
    if (m_bSwitchingTab || nIndex == m_nActive)
        return;
    if (!SetActivePage(nIndex)) {
        // The page did not let go: its tab stays chosen.
        m_bSwitchingTab = true;
        m_pTabBar->setCurrentIndex(std::max(0, m_nActive));
        m_bSwitchingTab = false;
    }
}

// --- Buttons ---

void CPropertySheet::SetWizardButtons(unsigned dwFlags)
{
    m_dwWizButtons = dwFlags;
    ApplyWizardButtons();
}

void CPropertySheet::ResetDefaultButton()
{
    if (m_bWizard) {
        ApplyWizardButtons();
    } else if (m_pOk) {
        m_pOk->setDefault(false);
        m_pOk->setDefault(true);
    }
}

void CPropertySheet::ApplyWizardButtons()
{
    if (!m_pBack)
        return;
    const unsigned flags = m_dwWizButtons;
    const bool bFinish = flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH);
    m_pBack->setEnabled(flags & PSWIZB_BACK);
    m_pNext->setEnabled(flags & PSWIZB_NEXT);
    m_pNext->setVisible(!bFinish);
    m_pFinish->setEnabled(flags & PSWIZB_FINISH);
    m_pFinish->setVisible(bFinish);
    // Enter goes on: to the next page, or to the end.
    QPushButton* pDefault = bFinish ? m_pFinish : m_pNext;
    (bFinish ? m_pNext : m_pFinish)->setDefault(false);
    // Setting it again makes every other button of the sheet, the pages' too, not the default.
    pDefault->setDefault(false);
    pDefault->setDefault(true);
}

QPushButton* CPropertySheet::GetButton(int nButton) const
{
    switch (nButton) {
    case PSBTN_BACK:
        return m_pBack;
    case PSBTN_NEXT:
        return m_pNext;
    case PSBTN_FINISH:
        return m_pFinish;
    case PSBTN_OK:
        return m_pOk;
    case PSBTN_CANCEL:
        return m_pCancel;
    default:
        return nullptr;
    }
}

void CPropertySheet::PressButton(int nButton)
{
    if (!m_bRunning || m_bEnded)
        return;
    switch (nButton) {
    case PSBTN_BACK:
        if (m_bWizard)
            OnBack();
        break;
    case PSBTN_NEXT:
        if (m_bWizard)
            OnNext();
        break;
    case PSBTN_FINISH:
        if (m_bWizard)
            OnFinish();
        break;
    case PSBTN_OK:
        if (!m_bWizard)
            OnOK();
        break;
    case PSBTN_CANCEL:
        OnCancelButton();
        break;
    default:
        break;
    }
}

void CPropertySheet::OnBack()
{
    Step(-1);
}

void CPropertySheet::OnNext()
{
    Step(1);
}

void CPropertySheet::Step(int nDirection)
{
    CPropertyPage* pActive = GetActivePage();
    if (!pActive)
        return;
    // The page answers -1 to stay, 0 for its neighbour, or the template id of the page to go to.
    const int nResult = nDirection < 0 ? pActive->OnWizardBack() : pActive->OnWizardNext();
    if (nResult == -1)
        return;
    int nTarget = -1;
    if (nResult == 0) {
        nTarget = m_nActive + nDirection;
    } else {
        for (int i = 0; i < GetPageCount() && nTarget < 0; ++i)
            if (GetPage(i) && GetPage(i)->GetTemplateId() == nResult)
                nTarget = i;
    }
    if (nTarget < 0 || nTarget >= GetPageCount() || !pActive->OnKillActive())
        return;
    ActivatePage(nTarget, nDirection, true);
}

void CPropertySheet::OnFinish()
{
    CPropertyPage* pActive = GetActivePage();
    if (pActive && !pActive->OnWizardFinish())
        return;
    EndDialog(ID_WIZFINISH);
}

void CPropertySheet::OnOK()
{
    if (CPropertyPage* pActive = GetActivePage(); pActive && !pActive->OnKillActive())
        return;
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* pPage = GetPage(i);
        if (pPage && pPage->IsCreated() && !pPage->OnApply()) {
            // That page's data is not accepted: it is shown and the sheet stays open.
            if (i != m_nActive)
                ActivatePage(i, 0, true);
            return;
        }
    }
    EndDialog(IDOK);
}

void CPropertySheet::OnCancelButton()
{
    if (CPropertyPage* pActive = GetActivePage(); pActive && !pActive->OnQueryCancel())
        return;
    for (int i = 0; i < GetPageCount(); ++i)
        if (CPropertyPage* pPage = GetPage(i); pPage && pPage->IsCreated())
            pPage->OnCancel();
    EndDialog(IDCANCEL);
}

void CPropertySheet::reject()
{
    PressButton(PSBTN_CANCEL);
}

void CPropertySheet::accept()
{
    PressButton(m_bWizard ? PSBTN_NEXT : PSBTN_OK);
}
