#include "dialogs/optionssheet.h"

#include "capture/tilmakdoc.h"
#include "core/tilmakappcore.h"
#include "dialogs/paramsdlg.h"
#include "dialogs/shortcutdlg.h"
#include "framework/propertysheet.h"

void RunOptionsSheet(QWidget* pParent, CTilmakAppCore& app)
{
    CPropertySheet sheet(QString(), pParent);
    CShortCutDlg shortcutPage;
    shortcutPage.m_pApp = &app;
    CParamsDlg paramsPage;
    paramsPage.m_pApp = &app;
    sheet.AddPage(&shortcutPage);
    sheet.AddPage(&paramsPage);
    sheet.DoModal();
    if (CTilmakDoc* pDoc = CTilmakDoc::GetActiveDoc(app))
        pDoc->SetCaptureSettings(app.GetCaptureSettings());
}
