#include "dialogs/optionssheet.h"

#include "dialogs/paramsdlg.h"
#include "dialogs/shortcutdlg.h"
#include "framework/propertysheet.h"

void RunOptionsSheet(QWidget* pParent)
{
    CPropertySheet sheet(QString(), pParent);
    CShortCutDlg shortcutPage;
    CParamsDlg paramsPage;
    sheet.AddPage(&shortcutPage);
    sheet.AddPage(&paramsPage);
    sheet.DoModal();
}
