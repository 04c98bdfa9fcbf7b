// CShortCutDlg: the options sheet's page "快捷键" (page 136). Twelve rows, one per hotkey
// binding: the binding's description and an edit showing its key combination. The user gives a
// row's edit the focus and presses the new combination; the page takes the key presses and
// releases before the edit sees them and builds the combination from them, so nothing is typed
// and Tab, Enter and Escape neither move the focus nor close the sheet while a key edit has the
// focus. The page works on copies of the application's bindings; OK copies them back and saves
// the settings. Nothing is registered here: the pages that register the bindings take the new
// combinations the next time they open. Below the rows a line says how the keys reach the program
// on this desktop; each row's tip says it for its key (on desktops that let no program grab keys,
// the command to bind in the desktop's settings).
#pragma once

#include <QObject>

#include "framework/propertypage.h"
#include "settings/hotkey.h"

class CTilmakAppCore;
class QEvent;
class QKeyEvent;
class QLineEdit;

enum : int {
    IDD_SHORTCUT_PAGE = 136,
    // Labels of rows 1 to 8 and 9 to 12.
    IDC_SHORTCUT_LABEL_AUTOSTART = 1020,
    IDC_SHORTCUT_LABEL_AUTOSTOP = 1021,
    IDC_SHORTCUT_LABEL_STEP = 1022,
    IDC_SHORTCUT_LABEL_SNAP = 1023,
    IDC_SHORTCUT_LABEL_RIGHT = 1024,
    IDC_SHORTCUT_LABEL_LEFT = 1025,
    IDC_SHORTCUT_LABEL_DOWN = 1026,
    IDC_SHORTCUT_LABEL_UP = 1027,
    IDC_SHORTCUT_LABEL_RIGHT10 = 1036,
    IDC_SHORTCUT_LABEL_LEFT10 = 1037,
    IDC_SHORTCUT_LABEL_DOWN10 = 1038,
    IDC_SHORTCUT_LABEL_UP10 = 1039,
    // The key edits, row by row.
    IDC_SHORTCUT_AUTOSTART = 1028,
    IDC_SHORTCUT_AUTOSTOP = 1029,
    IDC_SHORTCUT_STEP = 1030,
    IDC_SHORTCUT_SNAP = 1031,
    IDC_SHORTCUT_RIGHT = 1032,
    IDC_SHORTCUT_LEFT = 1033,
    IDC_SHORTCUT_DOWN = 1034,
    IDC_SHORTCUT_UP = 1035,
    IDC_SHORTCUT_RIGHT10 = 1040,
    IDC_SHORTCUT_LEFT10 = 1041,
    IDC_SHORTCUT_DOWN10 = 1042,
    IDC_SHORTCUT_UP10 = 1043,
    // How the keys reach the program on this desktop.
    IDC_SHORTCUT_DELIVERY = 1044,
};

class CShortCutDlg : public CPropertyPage {
public:
    CShortCutDlg();
    ~CShortCutDlg() override;

    void DoDataExchange(CDataExchange* pDX) override;
    // Key presses and releases for the key edit that has the focus: they change its row's
    // binding and are consumed. True when the event was taken.
    virtual bool PreTranslateMessage(QKeyEvent* pEvent);
    // Descriptions, combinations, and the working copies of the application's bindings.
    bool OnInitDialog() override;
    // The working bindings to the application, then the settings file; a failed save is told
    // to the user as the parameters page tells it (once: when that page confirms in the same
    // sheet after this one, it saves the whole set again and reports it).
    void OnOK() override;

    // The working binding of a row's edit (1028 ... 1043), or null.
    CHotKey* GetWorkingBinding(int nEditID);

    // The capture: the working binding and the edit of the row whose edit has the focus, both
    // null while no key edit has it.
    CHotKey* m_pCaptureKey = nullptr;

    // The application whose bindings are edited; not owned; set before the sheet runs.
    CTilmakAppCore* m_pApp = nullptr;

    // Working copies of the application's bindings.
    CHotKey m_hkUp10;
    CHotKey m_hkDown10;
    CHotKey m_hkLeft10;
    CHotKey m_hkRight10;
    CHotKey m_hkUp;
    CHotKey m_hkDown;
    CHotKey m_hkLeft;
    CHotKey m_hkRight;
    CHotKey m_hkSnap;
    CHotKey m_hkStep;
    CHotKey m_hkAutoStop;
    CHotKey m_hkAutoStart;

    // The key edits, attached by the data exchange.
    QLineEdit* m_edUp10 = nullptr;      // 1043
    QLineEdit* m_edRight10 = nullptr;   // 1040
    QLineEdit* m_edLeft10 = nullptr;    // 1041
    QLineEdit* m_edDown10 = nullptr;    // 1042
    QLineEdit* m_edUp = nullptr;        // 1035
    QLineEdit* m_edStep = nullptr;      // 1030
    QLineEdit* m_edSnap = nullptr;      // 1031
    QLineEdit* m_edRight = nullptr;     // 1032
    QLineEdit* m_edLeft = nullptr;      // 1033
    QLineEdit* m_edDown = nullptr;      // 1034
    QLineEdit* m_edAutoStop = nullptr;  // 1029
    QLineEdit* m_edAutoStart = nullptr; // 1028

    QLineEdit* m_pCaptureEdit = nullptr;

protected:
    // Focus changes of the key edits, and their key events before they reach the edit.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    // Whether a created parameters page follows this one in the sheet.
    bool ParamsPageSavesLater() const;
    void OnKeyEditSetFocus(QLineEdit* pEdit, CHotKey* pBinding);
    void OnKeyEditKillFocus();
};
