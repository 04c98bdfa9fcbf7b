#include "dialogs/capturesheets.h"
#include "framework/uilanguage.h"

#include <memory>

#include "capture/tilmakdoc.h"
#include "core/tilmakappcore.h"
#include "dialogs/mapsizedlg.h"
#include "dialogs/regiondlg.h"
#include "dialogs/setregiondlg.h"
#include "dialogs/startdlg.h"
#include "dialogs/windowplacer.h"
#include "framework/messagebox.h"
#include "framework/propertysheet.h"
#include "view/tilmakview.h"

namespace {

CTilmakAppCore* AppOf(const CTilmakDoc* pDoc)
{
    return pDoc ? pDoc->GetApp() : CTilmakAppCore::GetCurrent();
}

// Where a closed sheet stood, the view is painted anew, so a mosaic captured meanwhile shows: the
// window system only puts back what the view had painted before.
void RepaintView(CTilmakView* pView)
{
    pView->viewport()->update();
}

// A size page on its own sheet, announced to the application while the sheet runs.
template <typename Page>
void RunSizeSheet(CTilmakView* pView, IMapTotalDisplay* CTilmakAppCore::*pOpenPage)
{
    CTilmakDoc* pDoc = pView->GetDocument();
    CTilmakAppCore* pApp = AppOf(pDoc);
    CPropertySheet sheet(QString(), pView->window());
    auto pPage = std::make_unique<Page>();
    if (pApp)
        pApp->*pOpenPage = pPage.get();
    pPage->m_pDoc = pDoc;
    sheet.AddPage(pPage.get());
    sheet.DoModal();
    pPage.reset();
    if (pApp)
        pApp->*pOpenPage = nullptr;
    RepaintView(pView);
}

} // namespace

void RegionSetup(CTilmakView* pView)
{
    CTilmakDoc* pDoc = pView->GetDocument();
    if (!pDoc)
        return;
    const CRect rcOld = pDoc->GetRegion();
    {
        // Hidden while the framing window is shown, then back where it stood: a window manager
        // would place it anew, perhaps over the map.
        CHiddenInPlace hidden(pView->window(), pDoc->GetPlatform().pWindowRects);
        CSetRegionDlg dlg;
        dlg.m_pDoc = pDoc;
        dlg.DoModal();
    }
    if (pDoc->IsModified() && pDoc->GetRegion() != rcOld) {
        // The tiles captured so far belong to the old region.
        AfxMessageBox(Tr::tr("抓图区域已改变，原有内容将全部清除"), MB_OK);
        pDoc->DeleteContents();
    }
}

void RunCaptureWizard(CTilmakView* pView)
{
    CTilmakDoc* pDoc = pView->GetDocument();
    CTilmakAppCore* pApp = AppOf(pDoc);
    CPropertySheet sheet(QString(), pView->window());
    CRegionDlg regionPage;
    regionPage.m_pView = pView;
    auto pHeightPage = std::make_unique<CHeightDlg>();
    if (pApp)
        pApp->m_pHeightDlg = pHeightPage.get();
    pHeightPage->m_pDoc = pDoc;
    auto pWidthPage = std::make_unique<CWidthDlg>();
    if (pApp)
        pApp->m_pWidthDlg = pWidthPage.get();
    pWidthPage->m_pDoc = pDoc;
    CStartDlg startPage;
    startPage.m_pDoc = pDoc;

    sheet.AddPage(&regionPage);
    sheet.AddPage(pWidthPage.get());
    sheet.AddPage(pHeightPage.get());
    sheet.AddPage(&startPage);
    sheet.SetWizardMode();
    sheet.DoModal();

    pHeightPage.reset();
    if (pApp)
        pApp->m_pHeightDlg = nullptr;
    pWidthPage.reset();
    if (pApp)
        pApp->m_pWidthDlg = nullptr;
    RepaintView(pView);
}

void RunWidthSheet(CTilmakView* pView)
{
    RunSizeSheet<CWidthDlg>(pView, &CTilmakAppCore::m_pWidthDlg);
}

void RunHeightSheet(CTilmakView* pView)
{
    RunSizeSheet<CHeightDlg>(pView, &CTilmakAppCore::m_pHeightDlg);
}

void RunStartSheet(CTilmakView* pView)
{
    CPropertySheet sheet(QString(), pView->window());
    CStartDlg startPage;
    startPage.m_pDoc = pView->GetDocument();
    sheet.AddPage(&startPage);
    sheet.DoModal();
    RepaintView(pView);
}

void InstallCaptureCommands(CTilmakView* pView)
{
    pView->SetCommandHandler(ID_CAPTURE_REGION, [pView] { RegionSetup(pView); });
    pView->SetCommandHandler(ID_CAPTURE_WIZARD, [pView] { RunCaptureWizard(pView); });
    pView->SetCommandHandler(ID_CAPTURE_WIDTH, [pView] { RunWidthSheet(pView); });
    pView->SetCommandHandler(ID_CAPTURE_HEIGHT, [pView] { RunHeightSheet(pView); });
    pView->SetCommandHandler(ID_CAPTURE_START, [pView] { RunStartSheet(pView); });
}
