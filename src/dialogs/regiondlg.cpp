#include "dialogs/regiondlg.h"
#include "framework/uilanguage.h"

#include "capture/tilmakdoc.h"
#include "dialogs/capturesheets.h"
#include "dialogs/windowplacer.h"
#include "framework/messagebox.h"
#include "framework/propertysheet.h"
#include "view/tilmakview.h"

CRegionDlg::CRegionDlg() : CPropertyPage(IDD_REGION_PAGE)
{
    SetTemplate(Tr::tr("抓图区域"), 326, 207);
    AddStatic(IDC_STATIC, Tr::tr("点击[区域设定]按钮开始设定抓图的区域大小和位置"), 48, 18, 99, 22);
    AddButton(IDC_REGION_SETUP, Tr::tr("区域设定"), 70, 55, 50, 14);
    OnClicked(IDC_REGION_SETUP, [this] { OnRegionSetup(); });
}

CRegionDlg::~CRegionDlg() = default;

bool CRegionDlg::OnSetActive()
{
    if (CPropertySheet* pSheet = GetParentSheet())
        pSheet->SetWizardButtons(PSWIZB_NEXT);
    return CPropertyPage::OnSetActive();
}

void CRegionDlg::OnRegionSetup()
{
    if (!m_pView)
        return;
    // Only the map program and the framing window are to be seen while the region is laid out.
    CPropertySheet* pSheet = GetParentSheet();
    {
        const CTilmakDoc* pDoc = m_pView->GetDocument();
        CHiddenInPlace hidden(pSheet, pDoc ? pDoc->GetPlatform().pWindowRects : nullptr);
        RegionSetup(m_pView);
    }
    if (pSheet) {
        // Confirmed or cancelled, the wizard goes on by itself (Next refuses an empty region).
        pSheet->PressButton(PSBTN_NEXT);
    }
}

int CRegionDlg::OnWizardNext()
{
    const CTilmakDoc* pDoc = m_pView ? m_pView->GetDocument() : nullptr;
    if (pDoc && pDoc->GetRegion().IsRectEmpty()) {
        AfxMessageBox(Tr::tr("请先指定抓图区域"), MB_OK);
        return -1;
    }
    return CPropertyPage::OnWizardNext();
}
