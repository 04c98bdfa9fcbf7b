// CPropertyPage: one page of a property sheet (CPropertySheet), laid out from a template like a
// dialog. The sheet creates the page's window the first time it shows the page and then calls
// OnInitDialog; afterwards the page hears of each step of the sheet through the virtual
// operations below, and may refuse some of them:
//   OnSetActive    the page has become the active one (false: skip it)
//   OnKillActive   the page is about to be left or the sheet confirmed; the default reads the
//                  controls, and a refused value keeps the page where it is
//   OnApply/OnOK   OK of a tabbed sheet, for every page created so far (OnApply calls OnOK)
//   OnQueryCancel  Cancel was pressed on the active page (false: the sheet stays open)
//   OnCancel       Cancel, for every page created so far
//   OnWizardBack/OnWizardNext   0 goes to the neighbour, -1 stays, any other number goes to the
//                  page with that template number
//   OnWizardFinish false keeps the wizard open
#pragma once

#include <map>

#include <QWidget>

#include "framework/dialogitems.h"

class CPropertySheet;

class CPropertyPage : public QWidget, public CDialogItems {
public:
    // nIDTemplate: the page's template number, which OnWizardNext and OnWizardBack may name.
    explicit CPropertyPage(int nIDTemplate = 0);
    ~CPropertyPage() override;

    CPropertySheet* GetParentSheet() const { return m_pSheet; }
    int GetTemplateId() const { return m_nIDTemplate; }
    QString GetCaption() const { return windowTitle(); }
    // Whether the sheet has created the page's window (and run OnInitDialog) in its current run.
    bool IsCreated() const { return m_bCreated; }

    virtual bool OnInitDialog();
    virtual bool OnSetActive();
    virtual bool OnKillActive();
    virtual void OnOK();
    virtual void OnCancel();
    virtual bool OnApply();
    virtual bool OnQueryCancel();
    virtual int OnWizardBack();
    virtual int OnWizardNext();
    virtual bool OnWizardFinish();

    // Timers of the page's window: nElapse milliseconds, repeating until killed; setting a timer
    // again replaces it. They end with the page's window.
    void SetTimer(int nIDEvent, int nElapse);
    void KillTimer(int nIDEvent);
    virtual void OnTimer(int nIDEvent);

protected:
    void timerEvent(QTimerEvent* pEvent) override;

private:
    friend class CPropertySheet;
    // Called by the sheet: the page's window comes into being in the sheet, or goes.
    void Create(CPropertySheet* pSheet, QWidget* pArea);
    void Destroy();

    int m_nIDTemplate;
    CPropertySheet* m_pSheet = nullptr;
    bool m_bCreated = false;
    bool m_bFirstSetActive = true;
    std::map<int, int> m_timers; // page's timer number -> Qt's timer id
};
