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

// Where a closed sheet stood, the view is painted anew, so a mosaic captured meanwhile shows: the
// window system only puts back what the view had painted before.
void RepaintView(CTilmakView* pView)
{
    pView->viewport()->update();
}

// A size page on its own sheet, announced to the application while the sheet runs.
template <typename Page>
void RunSizeSheet(CTilmakView* pView, CTilmakAppCore& app, IDocumentView* CTilmakAppCore::*pOpenPage)
{
    CPropertySheet sheet(QString(), pView->window());
    auto pPage = std::make_unique<Page>();
    app.*pOpenPage = pPage.get();
    pPage->m_pDoc = pView->GetDocument();
    pPage->m_pApp = &app;
    sheet.AddPage(pPage.get());
    sheet.DoModal();
    pPage.reset();
    app.*pOpenPage = nullptr;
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
        RunFramingWindow(pDoc);
    }
    if (pDoc->IsModified() && pDoc->GetRegion() != rcOld) {
        // The tiles captured so far belong to the old region.
        AfxMessageBox(Tr::tr("抓图区域已改变，原有内容将全部清除"), MB_OK);
        pDoc->DeleteContents();
    }
}

void RunCaptureWizard(CTilmakView* pView, CTilmakAppCore& app)
{
    CTilmakDoc* pDoc = pView->GetDocument();
    CPropertySheet sheet(QString(), pView->window());
    CRegionDlg regionPage;
    regionPage.m_pView = pView;
    auto pHeightPage = std::make_unique<CHeightDlg>();
    app.m_pHeightDlg = pHeightPage.get();
    pHeightPage->m_pDoc = pDoc;
    pHeightPage->m_pApp = &app;
    auto pWidthPage = std::make_unique<CWidthDlg>();
    app.m_pWidthDlg = pWidthPage.get();
    pWidthPage->m_pDoc = pDoc;
    pWidthPage->m_pApp = &app;
    CStartDlg startPage;
    startPage.m_pDoc = pDoc;
    startPage.m_pApp = &app;

    sheet.AddPage(&regionPage);
    sheet.AddPage(pWidthPage.get());
    sheet.AddPage(pHeightPage.get());
    sheet.AddPage(&startPage);
    sheet.SetWizardMode();
    sheet.DoModal();

    pHeightPage.reset();
    app.m_pHeightDlg = nullptr;
    pWidthPage.reset();
    app.m_pWidthDlg = nullptr;
    RepaintView(pView);
}

void RunWidthSheet(CTilmakView* pView, CTilmakAppCore& app)
{
    RunSizeSheet<CWidthDlg>(pView, app, &CTilmakAppCore::m_pWidthDlg);
}

void RunHeightSheet(CTilmakView* pView, CTilmakAppCore& app)
{
    RunSizeSheet<CHeightDlg>(pView, app, &CTilmakAppCore::m_pHeightDlg);
}

void RunStartSheet(CTilmakView* pView, CTilmakAppCore& app)
{
    CPropertySheet sheet(QString(), pView->window());
    CStartDlg startPage;
    startPage.m_pDoc = pView->GetDocument();
    startPage.m_pApp = &app;
    sheet.AddPage(&startPage);
    sheet.DoModal();
    RepaintView(pView);
}

void InstallCaptureCommands(CTilmakView* pView, CTilmakAppCore& app)
{
    CTilmakAppCore* pApp = &app;
    pView->SetCommandHandler(ID_CAPTURE_REGION, [pView] { RegionSetup(pView); });
    pView->SetCommandHandler(ID_CAPTURE_WIZARD, [pView, pApp] { RunCaptureWizard(pView, *pApp); });
    pView->SetCommandHandler(ID_CAPTURE_WIDTH, [pView, pApp] { RunWidthSheet(pView, *pApp); });
    pView->SetCommandHandler(ID_CAPTURE_HEIGHT, [pView, pApp] { RunHeightSheet(pView, *pApp); });
    pView->SetCommandHandler(ID_CAPTURE_START, [pView, pApp] { RunStartSheet(pView, *pApp); });
}
