// CDialog: a modal dialog window laid out from a template (CDialogItems). DoModal creates it,
// calls OnInitDialog once before it is first shown and runs it until EndDialog. Button 1 (OK) and
// Enter run OnOK, which reads the controls and ends with IDOK when nothing was refused; button 2
// (Cancel), Escape and closing the window run OnCancel, which ends with IDCANCEL.
#pragma once

#include <QDialog>

#include "framework/dialogitems.h"

class CDialog : public QDialog, public CDialogItems {
public:
    explicit CDialog(QWidget* pParent = nullptr, Qt::WindowFlags flags = {});
    ~CDialog() override;

    // Shows the dialog modally and returns what EndDialog was given.
    virtual int DoModal();
    // Ends the modal run with nResult.
    void EndDialog(int nResult);

    // Once, before the dialog is first shown: the members are shown in the controls. True lets
    // the focus start on the first control that takes it.
    virtual bool OnInitDialog();
    // The controls are read; when none was refused, the dialog ends with IDOK.
    virtual void OnOK();
    virtual void OnCancel();

    // Escape and the window's close box come here, as OnCancel.
    void reject() override;
    void accept() override;

protected:
    void OnButtonClicked(int nID) override;

private:
    bool m_bCreated = false;
};
