#include "framework/dialog.h"

#include "framework/messagebox.h"

CDialog::CDialog(QWidget* pParent, Qt::WindowFlags flags) : QDialog(pParent, flags), CDialogItems(this)
{
    // Modal from the moment it is shown, also when OnInitDialog shows it itself.
    setModal(true);
}

CDialog::~CDialog() = default;

int CDialog::DoModal()
{
    if (!m_bCreated) {
        m_bCreated = true;
        if (!GetTemplateSize().isEmpty())
            resize(GetTemplateSize());
        if (OnInitDialog())
            SetDefaultFocus();
    }
    return exec();
}

void CDialog::EndDialog(int nResult)
{
    done(nResult);
}

bool CDialog::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void CDialog::OnOK()
{
    if (!UpdateData(true))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::OnButtonClicked(int nID)
{
    if (nID == IDOK)
        OnOK();
    else if (nID == IDCANCEL)
        OnCancel();
}

void CDialog::accept()
{
    OnOK();
}

void CDialog::reject()
{
    OnCancel();
}
