// CPropertySheet: a modal window that shows property pages (CPropertyPage), either as tabs with
// OK and Cancel, or in wizard mode one after the other with Back, Next, Finish and Cancel.
//
// The sheet does not own its pages. It creates a page's window the first time it shows the page
// (OnInitDialog), tells the page when it becomes active (OnSetActive) and lets it refuse to be
// left (OnKillActive, which validates its data). In a wizard, Next asks the page
// (OnWizardNext) before it validates and moves on; Back likewise; Finish asks OnWizardFinish
// and ends the sheet with ID_WIZFINISH. In a tabbed sheet OK validates the active page and then
// applies every page created so far (OnApply, then OnOK) before it ends with IDOK. Cancel, Escape
// or the close box ask the active page (OnQueryCancel) and then give every page created so far its
// OnCancel before the sheet ends with IDCANCEL.
//
// A page sets the wizard's buttons with SetWizardButtons when it becomes active; they stay as set
// until a page changes them. PressButton acts as if the user had pressed a button, also one that
// is disabled. The sheet's caption, when none is given, is the active page's.
//
// The modal run is a loop of the sheet's own: a page may hide the sheet for a while (to show
// another window alone) without ending it.
#pragma once

#include <vector>

#include <QDialog>
#include <QPointer>

class CPropertyPage;
class QEventLoop;
class QFrame;
class QPushButton;
class QTabBar;

// Wizard buttons for SetWizardButtons.
enum : unsigned {
    PSWIZB_BACK = 0x1,
    PSWIZB_NEXT = 0x2,
    PSWIZB_FINISH = 0x4,
    PSWIZB_DISABLEDFINISH = 0x8,
};

// Buttons for PressButton.
enum : int {
    PSBTN_BACK = 0,
    PSBTN_NEXT = 1,
    PSBTN_FINISH = 2,
    PSBTN_OK = 3,
    PSBTN_APPLYNOW = 4,
    PSBTN_CANCEL = 5,
    PSBTN_HELP = 6,
};

// What DoModal returns after a wizard's Finish.
constexpr int ID_WIZFINISH = 12325;

// The buttons' labels.
inline constexpr char kSheetBack[] = QT_TRANSLATE_NOOP("Tr", "< 上一步(&B)");
inline constexpr char kSheetNext[] = QT_TRANSLATE_NOOP("Tr", "下一步(&N) >");
inline constexpr char kSheetFinish[] = QT_TRANSLATE_NOOP("Tr", "完成");
inline constexpr char kSheetOk[] = QT_TRANSLATE_NOOP("Tr", "确定");
inline constexpr char kSheetCancel[] = QT_TRANSLATE_NOOP("Tr", "取消");

class CPropertySheet : public QDialog {
public:
    explicit CPropertySheet(const QString& caption = QString(), QWidget* pParent = nullptr, int nSelectPage = 0);
    ~CPropertySheet() override;

    // Pages in the order they are added; they must outlive the sheet's run.
    void AddPage(CPropertyPage* pPage);
    // Takes a page out (its window goes if it was created).
    void RemovePage(CPropertyPage* pPage);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int nPage) const;
    int GetPageIndex(const CPropertyPage* pPage) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const { return m_nActive; }
    // Makes page nPage the active one, as choosing its tab does: the active page is left only if
    // it lets go. False when nothing changed.
    bool SetActivePage(int nPage);

    // Before DoModal: Back, Next, Finish and Cancel instead of tabs with OK and Cancel.
    void SetWizardMode() { m_bWizard = true; }
    bool IsWizard() const { return m_bWizard; }
    void SetTitle(const QString& caption);

    // Runs the sheet modally: IDOK, IDCANCEL, ID_WIZFINISH, or what EndDialog was given.
    int DoModal();
    void EndDialog(int nResult);

    // Wizard: which of Back, Next and Finish are enabled. PSWIZB_FINISH (or
    // PSWIZB_DISABLEDFINISH, grayed) shows Finish in place of Next.
    void SetWizardButtons(unsigned dwFlags);
    unsigned GetWizardButtons() const { return m_dwWizButtons; }
    // As if the user had pressed the button (PSBTN_...).
    void PressButton(int nButton);
    // The button's widget, or null where the sheet has none (PSBTN_...).
    QPushButton* GetButton(int nButton) const;
    QTabBar* GetTabBar() const { return m_pTabBar; }

    // Escape and the close box: Cancel.
    void reject() override;
    void accept() override;

private:
    void CreateFrame();
    void LayOut();
    // Activates page nPage (creating it first if need be); a page that refuses to become active
    // is skipped in direction nStep. False when no page took it.
    bool ActivatePage(int nPage, int nStep, bool bFocusPage);
    void UpdateCaption();
    void ApplyWizardButtons();
    void ResetDefaultButton();

    void OnBack();
    void OnNext();
    void Step(int nDirection); // Back (-1) or Next (+1) as the active page allows
    void OnFinish();
    void OnOK();
    void OnCancelButton();
    void OnTabChanged(int nIndex);

    QString m_strCaption;
    std::vector<QPointer<CPropertyPage>> m_pages;
    int m_nStartPage;
    int m_nActive = -1;
    bool m_bWizard = false;
    bool m_bFrameCreated = false;
    bool m_bRunning = false;
    bool m_bEnded = false;
    bool m_bSwitchingTab = false;
    int m_nResult = 0;
    unsigned m_dwWizButtons = PSWIZB_BACK | PSWIZB_NEXT;
    QEventLoop* m_pLoop = nullptr;

    QWidget* m_pArea = nullptr; // the pages' parent
    QTabBar* m_pTabBar = nullptr;
    QFrame* m_pTabFrame = nullptr;
    QFrame* m_pLine = nullptr;
    QPushButton* m_pBack = nullptr;
    QPushButton* m_pNext = nullptr;
    QPushButton* m_pFinish = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
};
