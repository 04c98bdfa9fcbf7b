#include "dialogs/mapsizedlg.h"
#include "framework/uilanguage.h"

#include <algorithm>

#include <QLineEdit>
#include <QTimer>

#include "capture/tilmakdoc.h"
#include "framework/dataexchange.h"
#include "framework/messagebox.h"

const MapSizePageInfo kWidthPageInfo = {
    IDD_WIDTH_PAGE,
    QT_TRANSLATE_NOOP("Tr", "地图宽度设定"),
    335,
    221,
    IDC_WIDTH_TYPED,
    IDC_WIDTH_DETECTED,
    IDC_WIDTH_TOTAL,
    IDC_WIDTH_MEASURED,
    QT_TRANSLATE_NOOP("Tr", "指定地图总宽度:"),
    QT_TRANSLATE_NOOP("Tr", "检测地图总宽度:"),
    QT_TRANSLATE_NOOP("Tr", "如果地图总宽度未知，先切换到目标地图程序，将当前地图窗口拖到地图最左边的任一点（尽量选择有"
                            "图形的位置，避免空白区域"
                            "），"
                            "然后用快捷键开始拖动地图，直到将当前地图窗口拖到地图最右边的任一点。注意：一旦开始用快捷键"
                            "拖图就不要再用鼠标直接拖"
                            "动地图；"
                            "可以使用快捷键将地图上下拖动，以绕开地图上的空白区域；测量得到的总宽度应该略小于地图实际宽"
                            "度，否则会造成地图拼接不"
                            "准。"),
    QT_TRANSLATE_NOOP("Tr", "请先指定地图总宽度"),
    QT_TRANSLATE_NOOP("Tr", "地图总宽度已改变，原有内容将全部清除"),
    true,
};

const MapSizePageInfo kHeightPageInfo = {
    IDD_HEIGHT_PAGE,
    QT_TRANSLATE_NOOP("Tr", "地图高度设定"),
    335,
    207,
    IDC_HEIGHT_TYPED,
    IDC_HEIGHT_DETECTED,
    IDC_HEIGHT_TOTAL,
    IDC_HEIGHT_MEASURED,
    QT_TRANSLATE_NOOP("Tr", "指定地图总高度:"),
    QT_TRANSLATE_NOOP("Tr", "检测地图总高度:"),
    QT_TRANSLATE_NOOP(
        "Tr",
        "如果地图总高度未知，先切换到目标地图程序，将当前地图窗口拖到地图最上边的任一点（尽量选择有图形的位置，避免空白"
        "区域"
        "），"
        "然后用快捷键开始拖动地图，直到将当前地图窗口拖到地图最下边的任一点。注意：一旦开始用快捷键拖图就不要再用鼠标直"
        "接拖"
        "动地图；"
        "可以用快捷键左右拖动，以绕开地图上空白区域；测量得到的总高度应该略小于地图实际高度，否则会造成地图拼接不准。"),
    QT_TRANSLATE_NOOP("Tr", "请先指定地图总高度"),
    QT_TRANSLATE_NOOP("Tr", "地图总高度已改变，原有内容将全部清除"),
    false,
};

namespace {

// A measuring drag after which the map could not be found again (it glided far on).
constexpr char kMeasureLostMessage[] =
    QT_TRANSLATE_NOOP("Tr", "地图在拖动后继续滑动，移出了原来的画面，无法测出它移动了多少，测得的总数不可靠。请将地图拖"
                            "回起点，清零后重新测量。");

// The bindings a size page registers, in the order it registers and unregisters them.
constexpr HotKeyId kMeasuringBindings[] = {AUTOSTART,   AUTOSTOP,      CAPDIR_LEFT,    CAPDIR_RIGHT, CAPDIR_UP,
                                           CAPDIR_DOWN, CAPDIR_LEFT10, CAPDIR_RIGHT10, CAPDIR_UP10,  CAPDIR_DOWN10};

// Each hotkey line and the binding it shows.
struct HotKeyLine {
    int nID;
    HotKeyId binding;
    const char* placeholder;
};
constexpr HotKeyLine kHotKeyLines[] = {
    {IDC_HOTKEY_AUTOSTART, AUTOSTART, "autostart"},  {IDC_HOTKEY_AUTOSTOP, AUTOSTOP, "autostop"},
    {IDC_HOTKEY_RIGHT, CAPDIR_RIGHT, "right"},       {IDC_HOTKEY_LEFT, CAPDIR_LEFT, "left"},
    {IDC_HOTKEY_DOWN, CAPDIR_DOWN, "down"},          {IDC_HOTKEY_UP, CAPDIR_UP, "up"},
    {IDC_HOTKEY_RIGHT10, CAPDIR_RIGHT10, "right10"}, {IDC_HOTKEY_LEFT10, CAPDIR_LEFT10, "left10"},
    {IDC_HOTKEY_DOWN10, CAPDIR_DOWN10, "down10"},    {IDC_HOTKEY_UP10, CAPDIR_UP10, "up10"},
};

// Where line i of kHotKeyLines goes, in dialog units. With keys, three pairs in two columns, then
// four full lines. With commands, which are longer, the two lines of the automatic capture take a
// full line each, and the rows close up so that the eight rows fit the height page; the
// instruction above them, with its longer heading, keeps what is left (kCommandsInstructionHeight).
constexpr int kCommandsInstructionHeight = 74;
struct LineRect {
    int x, y, cx, cy;
};
LineRect HotKeyLineRect(std::size_t i, bool bCommands)
{
    const bool bPair = bCommands ? i >= 2 && i < 6 : i < 6;
    int row = 0;
    if (bCommands)
        row = i < 2 ? static_cast<int>(i) : i < 6 ? 2 + static_cast<int>(i - 2) / 2 : static_cast<int>(i) - 2;
    else
        row = i < 6 ? static_cast<int>(i / 2) : static_cast<int>(i) - 3;
    const bool bRight = bPair && i % 2 == 1;
    return {bRight ? 170 : 14, bCommands ? 127 + row * 10 : 125 + row * 11, bPair ? 150 : 307, 9};
}

} // namespace

CMapSizeDlg::CMapSizeDlg(const MapSizePageInfo& info) : CPropertyPage(info.nTemplate), m_info(info)
{
    SetTemplate(Tr::tr(info.caption), info.cx, info.cy);
    AddRadio(info.nTypedRadio, Tr::tr(info.typedText), 14, 12, 74, 10, true);
    AddEdit(info.nTotalEdit, 90, 10, 60, 14)->setEnabled(false);
    AddStatic(IDC_STATIC, Tr::tr("像素点"), 154, 13, 30, 8);
    AddRadio(info.nDetectedRadio, Tr::tr(info.detectedText), 14, 32, 74, 10, false);
    AddStatic(info.nMeasuredLabel, QString(), 90, 31, 60, 12, true);
    AddStatic(IDC_STATIC, Tr::tr("像素点"), 154, 33, 30, 8);
    AddButton(IDC_MAPSIZE_RESET, Tr::tr("清零"), 190, 30, 50, 14);
    AddStatic(IDC_MAPSIZE_INSTRUCTION, Tr::tr(info.instruction) + Tr::tr("\n\n可使用的快捷键："), 14, 52, 307, 70);
    for (std::size_t i = 0; i < std::size(kHotKeyLines); ++i) {
        const LineRect rc = HotKeyLineRect(i, false);
        AddStatic(kHotKeyLines[i].nID, QString::fromLatin1(kHotKeyLines[i].placeholder), rc.x, rc.y, rc.cx, rc.cy);
    }

    OnClicked(info.nTypedRadio, [this] { OnTypedClicked(); });
    OnClicked(info.nDetectedRadio, [this] { OnDetectedClicked(); });
    OnClicked(IDC_MAPSIZE_RESET, [this] { OnReset(); });
}

CMapSizeDlg::~CMapSizeDlg()
{
    StopListening();
}

void CMapSizeDlg::StopListening()
{
    if (m_pDoc)
        m_pDoc->RemoveView(this);
}

MapAxis CMapSizeDlg::GetAxis() const
{
    return m_info.bWidth ? MapAxis::Width : MapAxis::Height;
}

int CMapSizeDlg::DocumentTotal() const
{
    return m_pDoc->GetMapTotal(GetAxis());
}

void CMapSizeDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, m_info.nTotalEdit, m_nTotal);
    DDX_Radio(pDX, m_info.nTypedRadio, m_nSource);
}

bool CMapSizeDlg::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    if (!m_pDoc)
        return true;
    m_nEntryTotal = DocumentTotal();
    if (m_pApp)
        m_refused = m_pApp->RegisterBindings(kMeasuringBindings);

    m_nSource = 1;
    m_nTotal = DocumentTotal();
    UpdateData(false);
    ShowMapTotal(DocumentTotal());
    // The edit shows the number too, but stays disabled while the detected total is chosen.
    GetDlgItem(m_info.nTotalEdit)->setEnabled(false);

    // A new measurement starts from position 0 along the page's dimension, at the settings'
    // delay when the automatic capture drags.
    if (m_pApp)
        m_pDoc->SetCaptureSettings(m_pApp->GetCaptureSettings());
    m_pDoc->BeginMeasuring(GetAxis());
    m_pDoc->AddView(this);

    if (!m_pApp)
        return true;
    const HotKeyReach& reach = m_pApp->hotKeyReach;
    for (const HotKeyLine& line : kHotKeyLines)
        SetDlgItemText(line.nID, HotKeyLineText(m_pApp->GetHotKey(line.binding), m_refused, reach));
    // The lines stay where they are; their heading says how to read them: which need a command bound
    // first, or what the mark on a refused one means.
    const bool bCommands = AnyHotKeyNeedsCommand(reach, kMeasuringBindings);
    if (bCommands) {
        MoveDlgItem(IDC_MAPSIZE_INSTRUCTION, 14, 52, 307, kCommandsInstructionHeight);
        for (std::size_t i = 0; i < std::size(kHotKeyLines); ++i) {
            const LineRect rc = HotKeyLineRect(i, true);
            MoveDlgItem(kHotKeyLines[i].nID, rc.x, rc.y, rc.cx, rc.cy);
        }
    }
    if (bCommands)
        SetDlgItemText(IDC_MAPSIZE_INSTRUCTION, Tr::tr(m_info.instruction) + Tr::tr(kUnboundHotKeysHeading));
    else if (!m_refused.empty())
        SetDlgItemText(IDC_MAPSIZE_INSTRUCTION, Tr::tr(m_info.instruction) + Tr::tr(kRefusedHotKeysHeading));
    return true;
}

void CMapSizeDlg::OnUpdate(int nHint)
{
    if (nHint == MapTotalMeasuredHint(GetAxis()))
        ShowMapTotal(DocumentTotal());
    // Told once the document is done with the drag, not from inside its update.
    if (nHint == kHintMapMeasureLost)
        QTimer::singleShot(0, GetHost(), [] { AfxMessageBox(Tr::tr(kMeasureLostMessage), MB_OK | MB_ICONWARNING); });
}

void CMapSizeDlg::ShowMapTotal(int nTotal)
{
    // Dragging back past the starting point measures a negative total; it is shown as such.
    SetDlgItemInt(m_info.nMeasuredLabel, nTotal);
    SetDlgItemInt(m_info.nTotalEdit, nTotal);
}

void CMapSizeDlg::OnTypedClicked()
{
    UpdateData(true); // a refused number keeps the last one; the edit opens all the same
    auto* pEdit = qobject_cast<QLineEdit*>(GetDlgItem(m_info.nTotalEdit));
    pEdit->setEnabled(true);
    pEdit->setFocus(Qt::OtherFocusReason);
    pEdit->selectAll();
    // Chosen with an arrow key, the radio takes the focus back once its click is done: the edit
    // gets it again then, so the user can type the total straight away.
    QTimer::singleShot(0, pEdit, [this, pEdit] {
        if (pEdit->isEnabled() && GetHost()->focusWidget() == GetDlgItem(m_info.nTypedRadio)) {
            pEdit->setFocus(Qt::OtherFocusReason);
            pEdit->selectAll();
        }
    });
}

void CMapSizeDlg::OnDetectedClicked()
{
    UpdateData(true);
    GetDlgItem(m_info.nTotalEdit)->setEnabled(false);
}

void CMapSizeDlg::OnReset()
{
    SetDlgItemInt(m_info.nMeasuredLabel, 0);
    m_nTotal = 0;
    UpdateData(false);
    if (!m_pDoc)
        return;
    // Measuring goes on from zero: the mode and the registered hotkeys stay.
    m_pDoc->ResetMeasuring(GetAxis());
}

void CMapSizeDlg::EndMeasuring()
{
    if (m_pApp)
        m_pApp->UnregisterBindings(kMeasuringBindings);
    if (!m_pDoc)
        return;
    StopListening();
    m_pDoc->EndMeasuring();
}

void CMapSizeDlg::ApplyTotal()
{
    UpdateData(true);
    if (!m_pDoc)
        return;
    if (m_nSource == 0)
        m_pDoc->SetMapTotal(GetAxis(), m_nTotal);
    EndMeasuring();
    if (m_pDoc->IsModified() && m_nEntryTotal != DocumentTotal()) {
        AfxMessageBox(Tr::tr(m_info.changedMessage), MB_OK);
        m_pDoc->DeleteContents();
    }
    m_pDoc->UpdateAllViews(nullptr, 0);
}

int CMapSizeDlg::OnWizardNext()
{
    // A number that cannot be read has been reported once already: the page stays, and nothing
    // is stored or ended on the strength of an older number.
    if (!UpdateData(true))
        return -1;
    if (m_nTotal == 0) {
        AfxMessageBox(Tr::tr(m_info.emptyMessage), MB_OK);
        return -1;
    }
    ApplyTotal();
    return CPropertyPage::OnWizardNext();
}

void CMapSizeDlg::OnOK()
{
    ApplyTotal();
    CPropertyPage::OnOK();
}

void CMapSizeDlg::OnCancel()
{
    EndMeasuring();
    CPropertyPage::OnCancel();
}

int CMapSizeDlg::OnWizardBack()
{
    EndMeasuring();
    return CPropertyPage::OnWizardBack();
}
