#include "dialogs/startdlg.h"
#include "framework/uilanguage.h"

#include <QWindow>

#include "capture/tilmakdoc.h"
#include "core/tilmakappcore.h"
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

} // namespace

CStartDlg::CStartDlg() : CPropertyPage(IDD_START_PAGE)
{
    SetTemplate(Tr::tr("开始抓图"), 326, 207);
    AddStatic(IDC_START_TEXT, QString(), 18, 16, 292, 155);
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
    QString text = Tr::tr(kInstructions);
    if (m_pDoc && m_pDoc->IsContinuingCapture())
        text = Tr::tr(kContinueInstructions).arg(m_pDoc->GetPosX()).arg(m_pDoc->GetPosY());
    for (HotKeyId id : kCaptureBindings)
        text = text.arg(m_pApp ? HotKeyLineText(m_pApp->GetHotKey(id), m_refused) : QString());
    if (!m_refused.empty())
        text += QStringLiteral("\n\n") + Tr::tr(kRefusedHotKeysNote);
    SetDlgItemText(IDC_START_TEXT, text);
}

void CStartDlg::EndCapture()
{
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
