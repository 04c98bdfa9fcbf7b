#include "dialogs/shortcutdlg.h"
#include "framework/uilanguage.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "core/tilmakappcore.h"
#include "dialogs/paramsdlg.h"
#include "dialogs/qtkeyvk.h"
#include "framework/dataexchange.h"
#include "framework/messagebox.h"
#include "framework/propertysheet.h"

namespace {

// The twelve rows from top to bottom.
struct ShortCutRow {
    int nLabel;
    int nEdit;
    HotKeyId binding;
    const char* placeholder;
    CHotKey CShortCutDlg::*pWorking;
    QLineEdit* CShortCutDlg::*pEdit;
};
constexpr ShortCutRow kRows[] = {
    {IDC_SHORTCUT_LABEL_AUTOSTART, IDC_SHORTCUT_AUTOSTART, AUTOSTART, "autostart", &CShortCutDlg::m_hkAutoStart,
     &CShortCutDlg::m_edAutoStart},
    {IDC_SHORTCUT_LABEL_AUTOSTOP, IDC_SHORTCUT_AUTOSTOP, AUTOSTOP, "autostop", &CShortCutDlg::m_hkAutoStop,
     &CShortCutDlg::m_edAutoStop},
    {IDC_SHORTCUT_LABEL_STEP, IDC_SHORTCUT_STEP, STEP, "step", &CShortCutDlg::m_hkStep, &CShortCutDlg::m_edStep},
    {IDC_SHORTCUT_LABEL_SNAP, IDC_SHORTCUT_SNAP, SNAP, "snap", &CShortCutDlg::m_hkSnap, &CShortCutDlg::m_edSnap},
    {IDC_SHORTCUT_LABEL_RIGHT, IDC_SHORTCUT_RIGHT, CAPDIR_RIGHT, "right", &CShortCutDlg::m_hkRight,
     &CShortCutDlg::m_edRight},
    {IDC_SHORTCUT_LABEL_LEFT, IDC_SHORTCUT_LEFT, CAPDIR_LEFT, "left", &CShortCutDlg::m_hkLeft, &CShortCutDlg::m_edLeft},
    {IDC_SHORTCUT_LABEL_DOWN, IDC_SHORTCUT_DOWN, CAPDIR_DOWN, "down", &CShortCutDlg::m_hkDown, &CShortCutDlg::m_edDown},
    {IDC_SHORTCUT_LABEL_UP, IDC_SHORTCUT_UP, CAPDIR_UP, "up", &CShortCutDlg::m_hkUp, &CShortCutDlg::m_edUp},
    {IDC_SHORTCUT_LABEL_RIGHT10, IDC_SHORTCUT_RIGHT10, CAPDIR_RIGHT10, "right10", &CShortCutDlg::m_hkRight10,
     &CShortCutDlg::m_edRight10},
    {IDC_SHORTCUT_LABEL_LEFT10, IDC_SHORTCUT_LEFT10, CAPDIR_LEFT10, "left10", &CShortCutDlg::m_hkLeft10,
     &CShortCutDlg::m_edLeft10},
    {IDC_SHORTCUT_LABEL_DOWN10, IDC_SHORTCUT_DOWN10, CAPDIR_DOWN10, "down10", &CShortCutDlg::m_hkDown10,
     &CShortCutDlg::m_edDown10},
    {IDC_SHORTCUT_LABEL_UP10, IDC_SHORTCUT_UP10, CAPDIR_UP10, "up10", &CShortCutDlg::m_hkUp10, &CShortCutDlg::m_edUp10},
};

// The edits in the order the page declares them, which is the order the data exchange attaches
// them in.
constexpr int kDeclaredEdits[] = {
    IDC_SHORTCUT_UP10, IDC_SHORTCUT_RIGHT10, IDC_SHORTCUT_LEFT10,   IDC_SHORTCUT_DOWN10,
    IDC_SHORTCUT_UP,   IDC_SHORTCUT_STEP,    IDC_SHORTCUT_SNAP,     IDC_SHORTCUT_RIGHT,
    IDC_SHORTCUT_LEFT, IDC_SHORTCUT_DOWN,    IDC_SHORTCUT_AUTOSTOP, IDC_SHORTCUT_AUTOSTART,
};

const ShortCutRow* RowOfEdit(int nEdit)
{
    for (const ShortCutRow& row : kRows)
        if (row.nEdit == nEdit)
            return &row;
    return nullptr;
}

// The modifier flag of a modifier key's code, or 0 for any other key.
int ModifierFlagOf(int vk)
{
    switch (vk) {
    case VK_CONTROL:
        return MOD_CONTROL;
    case VK_SHIFT:
        return MOD_SHIFT;
    case VK_MENU:
        return MOD_ALT;
    default:
        return 0;
    }
}

// Layout of the rows, in dialog units, and of the line below them that says how the keys reach
// the program on this desktop.
constexpr int kRowTop = 10;
constexpr int kRowPitch = 16;
constexpr int kDeliveryTop = 203;
constexpr int kDeliveryHeight = 22;

} // namespace

CShortCutDlg::CShortCutDlg() : CPropertyPage(IDD_SHORTCUT_PAGE)
{
    SetTemplate(Tr::tr("快捷键"), 326, 227);
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        const ShortCutRow& row = kRows[i];
        const int y = kRowTop + static_cast<int>(i) * kRowPitch;
        AddStatic(row.nLabel, QString::fromLatin1(row.placeholder), 20, y + 3, 150, 9);
        QLineEdit* pEdit = AddEdit(row.nEdit, 176, y, 130, 14);
        // The edit shows a combination; it is never typed into. An input method would take the
        // keys before the page sees them (a Chinese one composes letters), so there is none here.
        pEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
        pEdit->installEventFilter(this);
    }
    AddStatic(IDC_SHORTCUT_DELIVERY, QString(), 20, kDeliveryTop, 286, kDeliveryHeight)->setWordWrap(true);
}

CShortCutDlg::~CShortCutDlg() = default;

void CShortCutDlg::DoDataExchange(CDataExchange* pDX)
{
    // The edits are attached, no text is exchanged: the page writes them itself.
    for (int nEdit : kDeclaredEdits)
        if (const ShortCutRow* pRow = RowOfEdit(nEdit); pRow && !(this->*(pRow->pEdit)))
            this->*(pRow->pEdit) = qobject_cast<QLineEdit*>(pDX->PrepareCtrl(nEdit));
}

bool CShortCutDlg::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    CTilmakAppCore* pApp = m_pApp;
    if (!pApp)
        return true;
    for (const ShortCutRow& row : kRows)
        SetDlgItemText(row.nLabel, Tr::tr(pApp->GetHotKey(row.binding).description.c_str()));
    for (const ShortCutRow& row : kRows)
        SetDlgItemText(row.nEdit, QString::fromStdString(pApp->GetHotKey(row.binding).GetDisplayText()));
    for (const ShortCutRow& row : kRows)
        this->*(row.pWorking) = pApp->GetHotKey(row.binding);
    // How each key reaches the program here: on the row, and for the page below the rows.
    SetDlgItemText(IDC_SHORTCUT_DELIVERY, QString::fromStdString(pApp->hotKeyReach.Summary()));
    for (const ShortCutRow& row : kRows) {
        const QString how = QString::fromStdString(pApp->hotKeyReach.Describe(row.binding));
        GetDlgItem(row.nLabel)->setToolTip(how);
        GetDlgItem(row.nEdit)->setToolTip(how);
    }
    return true;
}

void CShortCutDlg::OnOK()
{
    if (CTilmakAppCore* pApp = m_pApp) {
        for (const ShortCutRow& row : kRows)
            pApp->GetHotKey(row.binding) = this->*(row.pWorking);
        if (!pApp->SaveSettings() && !ParamsPageSavesLater())
            AfxMessageBox(QString::fromUtf8(kSaveSettingsFailed), MB_OK);
    }
    CPropertyPage::OnOK();
}

bool CShortCutDlg::ParamsPageSavesLater() const
{
    CPropertySheet* pSheet = GetParentSheet();
    if (!pSheet)
        return false;
    for (int i = pSheet->GetPageIndex(this) + 1; i < pSheet->GetPageCount(); ++i)
        if (const auto* pParams = dynamic_cast<const CParamsDlg*>(pSheet->GetPage(i)); pParams && pParams->IsCreated())
            return true;
    return false;
}

CHotKey* CShortCutDlg::GetWorkingBinding(int nEditID)
{
    const ShortCutRow* pRow = RowOfEdit(nEditID);
    return pRow ? &(this->*(pRow->pWorking)) : nullptr;
}

void CShortCutDlg::OnKeyEditSetFocus(QLineEdit* pEdit, CHotKey* pBinding)
{
    m_pCaptureEdit = pEdit;
    m_pCaptureKey = pBinding;
}

void CShortCutDlg::OnKeyEditKillFocus()
{
    m_pCaptureEdit = nullptr;
    m_pCaptureKey = nullptr;
}

bool CShortCutDlg::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    const ShortCutRow* pRow = nullptr;
    for (const ShortCutRow& row : kRows)
        if (GetDlgItem(row.nEdit) == pWatched)
            pRow = &row;
    if (!pRow)
        return CPropertyPage::eventFilter(pWatched, pEvent);
    auto* pEdit = static_cast<QLineEdit*>(pWatched);

    switch (pEvent->type()) {
    case QEvent::FocusIn:
        OnKeyEditSetFocus(pEdit, &(this->*(pRow->pWorking)));
        break;
    case QEvent::FocusOut:
        OnKeyEditKillFocus();
        break;
    case QEvent::ShortcutOverride:
        // While a row captures, every key is the row's: no shortcut, mnemonic or accelerator
        // anywhere may take it first.
        if (m_pCaptureKey && m_pCaptureEdit) {
            pEvent->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (PreTranslateMessage(static_cast<QKeyEvent*>(pEvent)))
            return true;
        break;
    default:
        break;
    }
    return CPropertyPage::eventFilter(pWatched, pEvent);
}

bool CShortCutDlg::PreTranslateMessage(QKeyEvent* pEvent)
{
    if (!m_pCaptureKey || !m_pCaptureEdit)
        return false;
    CHotKey& binding = *m_pCaptureKey;
    const int vk = KeyEventToVirtualKey(*pEvent);
    const int flag = ModifierFlagOf(vk);

    if (pEvent->type() == QEvent::KeyPress) {
        if (flag) {
            // On a complete combination the first modifier press starts over, and counts: X11
            // never repeats a held modifier, so waiting for a repeat would lose it.
            if (binding.vk != 0)
                binding.Clear();
            binding.modifiers |= flag;
        } else if (vk != 0) {
            binding.vk = vk;
            // A key pressed alone is the whole combination; with modifiers held it keeps those
            // gathered so far.
            const Qt::KeyboardModifiers held =
                pEvent->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
            if (!held)
                binding.modifiers = 0;
        }
        // A key without a code names nothing the settings could hold: the row stays as it is.
    } else if (!pEvent->isAutoRepeat()) {
        // X11 repeats a held key as release and press pairs; only a real release lets go.
        if (flag && binding.vk == 0)
            binding.modifiers = 0;
    }

    m_pCaptureEdit->setText(QString::fromStdString(binding.GetDisplayText()));
    return true;
}
