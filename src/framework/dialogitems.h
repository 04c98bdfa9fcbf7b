// CDialogItems: what dialogs and property pages share. A dialog is laid out like a dialog template:
// a caption, a size and numbered controls at places given in dialog units of the dialog font.
// Code reaches the controls by their numbers (GetDlgItem, SetDlgItemText, SetDlgItemInt), button
// clicks go to handlers registered per number, and UpdateData runs the dialog's data exchange in
// either direction.
//
// The class is mixed into a widget (the dialog window or the page), which it calls the host.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include <QList>
#include <QSize>
#include <QString>

#include "framework/dialogunits.h"

class CDataExchange;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// Controls without a number (labels, frames) are added with this one.
constexpr int IDC_STATIC = -1;

class CDialogItems {
public:
    explicit CDialogItems(QWidget* pHost);
    virtual ~CDialogItems();
    CDialogItems(const CDialogItems&) = delete;
    CDialogItems& operator=(const CDialogItems&) = delete;

    QWidget* GetHost() const { return m_pHost; }
    const CDialogUnits& GetDialogUnits() const { return m_units; }
    // The template's size in pixels of the dialog font.
    QSize GetTemplateSize() const { return m_sizeTemplate; }

    // --- Controls by number ---
    QWidget* GetDlgItem(int nID) const;
    void SetDlgItemText(int nID, const QString& text);
    QString GetDlgItemText(int nID) const;
    // Shows a number; bSigned false shows it as the unsigned 32-bit number it stands for.
    void SetDlgItemInt(int nID, int nValue, bool bSigned = true);
    // The control's text as a number; *pTrans says whether it was one.
    int GetDlgItemInt(int nID, bool* pTrans = nullptr, bool bSigned = true) const;
    // Checks radio nCheck of nFirst..nLast and unchecks the others.
    void CheckRadioButton(int nFirst, int nLast, int nCheck);
    // The checked radio of nFirst..nLast, 0 when none is.
    int GetCheckedRadioButton(int nFirst, int nLast) const;
    // Checked state of a radio or check box: 0 or 1.
    int IsDlgButtonChecked(int nID) const;
    void CheckDlgButton(int nID, int nCheck);
    // Checks or unchecks a button, also the checked radio of an exclusive group (which then has
    // none checked).
    static void SetButtonChecked(QAbstractButton* pButton, bool bCheck);
    // The radio buttons of the group that nID belongs to, in template order.
    QList<QAbstractButton*> GetRadioGroup(int nID) const;
    // Every control in template order (labels and frames included).
    const std::vector<QWidget*>& GetControls() const { return m_controls; }

    // --- Data exchange ---
    // Reads the controls into the members (true) or shows the members (false). Reading returns
    // false when a value was refused; the user has been told and the focus is on its control.
    bool UpdateData(bool bSaveAndValidate = true);
    virtual void DoDataExchange(CDataExchange* pDX);

    // Gives the keyboard focus to the first control that takes it, in template order (for a
    // radio group, its checked button when one is): where a dialog's focus starts.
    void SetDefaultFocus();

protected:
    // --- The template ---
    // Caption and size in dialog units; the controls follow, in tab order.
    void SetTemplate(const QString& caption, int cx, int cy);
    // A label. Texts wrap at the right edge as dialog labels do.
    QLabel* AddStatic(int nID, const QString& text, int x, int y, int cx, int cy, bool bSunken = false);
    QLineEdit* AddEdit(int nID, int x, int y, int cx, int cy);
    // bDefault: pressed by Enter unless another button has the focus.
    QPushButton* AddButton(int nID, const QString& text, int x, int y, int cx, int cy, bool bDefault = false);
    // bGroup starts a new group of radio buttons; the following ones join it.
    QRadioButton* AddRadio(int nID, const QString& text, int x, int y, int cx, int cy, bool bGroup);
    QCheckBox* AddCheckBox(int nID, const QString& text, int x, int y, int cx, int cy);
    QComboBox* AddComboBox(int nID, int x, int y, int cx, int cy);
    // A frame with a title, behind the controls that lie on it.
    QGroupBox* AddGroupBox(int nID, const QString& text, int x, int y, int cx, int cy);
    // Any other control, placed and numbered like the rest.
    QWidget* AddControl(int nID, QWidget* pControl, int x, int y, int cx, int cy);

    // Moves control nID to a new place in dialog units, as a page laid out for other contents.
    void MoveDlgItem(int nID, int x, int y, int cx, int cy);

    // The handler of clicks on button, radio or check box nID.
    void OnClicked(int nID, std::function<void()> handler);
    // Clicks without a handler of their own.
    virtual void OnButtonClicked(int nID);

private:
    void Place(QWidget* pControl, int nID, int x, int y, int cx, int cy);
    void Clicked(int nID);

    QWidget* m_pHost;
    CDialogUnits m_units;
    QSize m_sizeTemplate;
    std::vector<QWidget*> m_controls;
    std::map<int, QWidget*> m_items;
    std::map<int, std::function<void()>> m_clickHandlers;
    std::vector<QButtonGroup*> m_radioGroups;
};
