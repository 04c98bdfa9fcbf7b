#include "dialogs/startdlg.h"
#include "framework/uilanguage.h"

#include <algorithm>

#include <QPushButton>
#include <QWindow>

#include "capture/tilmakdoc.h"
#include "core/tilmakappcore.h"
#include "dialogs/hotkeylines.h"
#include "dialogs/mapsizedlg.h"
#include "framework/dataexchange.h"
#include "framework/messagebox.h"
#include "framework/propertysheet.h"

namespace {

// The capture hotkeys, in the order they are registered, unregistered and listed.
constexpr HotKeyId kCaptureBindings[] = {AUTOSTART, AUTOSTOP, STEP, SNAP};

constexpr char kInstructions[] =
    QT_TRANSLATE_NOOP("Tr", "现在请切换到目标地图软件，将地图窗口设置为拖动模式(通常是点击形状为一只手的图标)"
                            "，先用鼠标将地图拖动到整张地图的左上角，"
                            "然后用快捷键开始抓图。抓图期间请勿关闭本窗口\n\n可使用的快捷键:\n%1\n%2\n%3\n%4");

// A recovered capture goes on from where it stopped, which is where the map program still shows
// the map unless it was dragged since: %1 and %2 are the map pixel under the region's top-left
// corner.
constexpr char kContinueInstructions[] =
    QT_TRANSLATE_NOOP("Tr", "现在请切换到目标地图软件，将地图窗口设置为拖动模式(通常是点击形状为一只手的图标)。"
                            "本次抓图接着中断的抓图继续：地图应停在中断时的位置，即抓图区域的左上角对准整张地图中"
                            "距左边 %1 像素、距上边 %2 像素处（中断后没有再拖动过地图时，地图就停在那里），"
                            "然后用快捷键继续抓图。抓图期间请勿关闭本窗口\n\n可使用的快捷键:\n%3\n%4\n%5\n%6");

// Where the desktop hands no keys to the program, the lines show the commands to bind to keys, and
// the countdown button below starts the automatic capture without one.
constexpr char kUnboundInstructions[] =
    QT_TRANSLATE_NOOP("Tr", "现在请切换到目标地图软件，将地图窗口设置为拖动模式(通常是点击形状为一只手的图标)"
                            "，先用鼠标将地图拖动到整张地图的左上角，然后开始抓图。抓图期间请勿关闭本窗口\n\n"
                            "这个桌面不把按键直接交给抓图：以 tilmak --hotkey 开头的一行，请先在桌面的键盘设置中"
                            "把一个按键绑定到这条命令，按下它即执行该行的操作:\n%1\n%2\n%3\n%4\n\n"
                            "没有绑定按键时，可以点击下面的按钮，在倒计时结束前切换到地图软件，自动抓图随后开始。");
constexpr char kUnboundContinueInstructions[] =
    QT_TRANSLATE_NOOP("Tr", "现在请切换到目标地图软件，将地图窗口设置为拖动模式(通常是点击形状为一只手的图标)。"
                            "本次抓图接着中断的抓图继续：地图应停在中断时的位置，即抓图区域的左上角对准整张地图中"
                            "距左边 %1 像素、距上边 %2 像素处（中断后没有再拖动过地图时，地图就停在那里），"
                            "然后继续抓图。抓图期间请勿关闭本窗口\n\n"
                            "这个桌面不把按键直接交给抓图：以 tilmak --hotkey 开头的一行，请先在桌面的键盘设置中"
                            "把一个按键绑定到这条命令，按下它即执行该行的操作:\n%3\n%4\n%5\n%6\n\n"
                            "没有绑定按键时，可以点击下面的按钮，在倒计时结束前切换到地图软件，自动抓图随后开始。");

} // namespace

CStartDlg::CStartDlg() : CPropertyPage(IDD_START_PAGE)
{
    SetTemplate(Tr::tr("开始抓图"), 326, 207);
    AddStatic(IDC_START_TEXT, QString(), 18, 16, 292, 155);
    // Shown once the mosaic is ready, and only where the automatic capture's key does not work.
    AddButton(IDC_START_COUNTDOWN, Tr::tr(kCountdownButtonText).arg(m_nCountdownSeconds), 18, 178, 180, 14)->hide();
    OnClicked(IDC_START_COUNTDOWN, [this] { OnCountdownClicked(); });
}

CStartDlg::~CStartDlg() = default;

void CStartDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_START_TEXT, m_strText);
}

bool CStartDlg::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    if (m_pApp)
        m_refused = m_pApp->RegisterBindings(kCaptureBindings);
    if (m_pDoc) {
        // The capture works with the settings as they are now.
        if (m_pApp)
            m_pDoc->SetCaptureSettings(m_pApp->GetCaptureSettings());
        m_pDoc->BeginCapture();
    }
    SetDlgItemText(IDC_START_TEXT, Tr::tr(kStartWaitingText));
    SetTimer(kPrepareTimerId, 1);
    return true;
}

bool CStartDlg::OnSetActive()
{
    if (CPropertySheet* pSheet = GetParentSheet())
        pSheet->SetWizardButtons(PSWIZB_FINISH);
    return CPropertyPage::OnSetActive();
}

void CStartDlg::OnTimer(int nIDEvent)
{
    if (nIDEvent == kCountdownTimerId) {
        if (--m_nSecondsLeft > 0) {
            ShowCountdown();
            return;
        }
        StopCountdown();
        // As the key would: through the application's filter, which starts it only while the page
        // still holds the capture, and not twice where a forwarded key started it meanwhile.
        if (m_pApp)
            m_pApp->PreTranslateMessage(TilmakMessage::HotKey(AUTOSTART));
        else if (m_pDoc && m_pDoc->GetCaptureMode() != 0)
            m_pDoc->StartAutoCapture();
        return;
    }
    if (nIDEvent != kPrepareTimerId) {
        CPropertyPage::OnTimer(nIDEvent);
        return;
    }
    KillTimer(kPrepareTimerId);
    // The waiting text must be on screen before the long work blocks the interface: until the
    // sheet's window is up, the preparation waits for the next tick.
    const QWindow* pWindow = window()->windowHandle();
    if (!isVisible() || !pWindow || !pWindow->isExposed()) {
        SetTimer(kPrepareTimerId, 1);
        return;
    }
    window()->repaint();
    Prepare();
}

QString CStartDlg::GetMosaicProblemText(MosaicState state, int nMapWidth, int nMapHeight)
{
    const QString size = QStringLiteral("%1 x %2").arg(nMapWidth).arg(nMapHeight);
    switch (state) {
    case MosaicState::OutOfMemory:
        return Tr::tr("内存不足，无法为 %1 像素的地图分配抓图内存，抓图无法进行。\n\n"
                      "请关闭其他程序后重试，或减小地图总宽度和总高度，或在选项中降低颜色位数。")
            .arg(size);
    case MosaicState::Unusable:
        return Tr::tr("无法为 %1 像素的地图准备抓图内存，抓图无法进行。\n\n"
                      "请检查地图总宽度和总高度是否正确，并确认程序能够读取屏幕。")
            .arg(size);
    default:
        return QString();
    }
}

void CStartDlg::Prepare()
{
    if (m_pDoc) {
        MosaicState state = MosaicState::Ready;
        m_pDoc->PrepareMosaic(&state);
        const QString problem = GetMosaicProblemText(state, m_pDoc->GetMapWidth(), m_pDoc->GetMapHeight());
        if (!problem.isEmpty()) {
            // Tiles pasted now would be lost: no capture is started, and the user learns why.
            EndCapture();
            SetDlgItemText(IDC_START_TEXT, problem);
            AfxMessageBox(problem, MB_OK | MB_ICONSTOP);
            return;
        }
    }
    const HotKeyReach reach = m_pApp ? m_pApp->hotKeyReach : HotKeyReach{};
    const bool bUnbound = AnyHotKeyNeedsCommand(reach, kCaptureBindings);
    const bool bContinuing = m_pDoc && m_pDoc->IsContinuingCapture();
    QString text = Tr::tr(bUnbound ? kUnboundInstructions : kInstructions);
    if (bContinuing)
        text = Tr::tr(bUnbound ? kUnboundContinueInstructions : kContinueInstructions)
                   .arg(m_pDoc->GetPosX())
                   .arg(m_pDoc->GetPosY());
    for (HotKeyId id : kCaptureBindings)
        text = text.arg(m_pApp ? HotKeyLineText(m_pApp->GetHotKey(id), m_refused, reach) : QString());
    if (!m_refused.empty())
        text += QStringLiteral("\n\n") + Tr::tr(kRefusedHotKeysNote);
    SetDlgItemText(IDC_START_TEXT, text);
    SetDlgItemText(IDC_START_COUNTDOWN, Tr::tr(kCountdownButtonText).arg(m_nCountdownSeconds));
    GetDlgItem(IDC_START_COUNTDOWN)->setVisible(!IsAutoStartKeyUsable());
}

bool CStartDlg::IsAutoStartKeyUsable() const
{
    return !m_pApp || IsHotKeyUsable(m_pApp->hotKeyReach, m_refused, AUTOSTART);
}

void CStartDlg::OnCountdownClicked()
{
    if (IsCountingDown()) {
        StopCountdown();
        return;
    }
    m_nSecondsLeft = std::max(m_nCountdownSeconds, 1);
    ShowCountdown();
    SetTimer(kCountdownTimerId, 1000);
}

void CStartDlg::ShowCountdown()
{
    SetDlgItemText(IDC_START_COUNTDOWN, Tr::tr(kCountingDownButtonText).arg(m_nSecondsLeft));
}

void CStartDlg::StopCountdown()
{
    KillTimer(kCountdownTimerId);
    m_nSecondsLeft = 0;
    SetDlgItemText(IDC_START_COUNTDOWN, Tr::tr(kCountdownButtonText).arg(m_nCountdownSeconds));
}

void CStartDlg::EndCapture()
{
    // A countdown must not start a capture the page no longer holds.
    StopCountdown();
    if (m_pApp)
        m_pApp->UnregisterBindings(kCaptureBindings);
    if (!m_pDoc)
        return;
    m_pDoc->EndCapture();
}

void CStartDlg::OnOK()
{
    EndCapture();
    CPropertyPage::OnOK();
}

void CStartDlg::OnCancel()
{
    EndCapture();
    CPropertyPage::OnCancel();
}

bool CStartDlg::OnWizardFinish()
{
    if (m_pDoc && m_pDoc->IsModified() && !m_pDoc->IsCaptureComplete()) {
        if (AfxMessageBox(Tr::tr(kStartUnfinishedQuestion), MB_YESNO) == IDNO)
            return false;
    }
    EndCapture();
    return CPropertyPage::OnWizardFinish();
}
