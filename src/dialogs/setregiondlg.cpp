#include "dialogs/setregiondlg.h"
#include "framework/uilanguage.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QMoveEvent>
#include <QScreen>
#include <QTimer>

#include "capture/tilmakdoc.h"
#include "dialogs/regionpicker.h"
#include "dialogs/screenrect.h"
#include "dialogs/windowplacer.h"
#include "framework/dataexchange.h"
#include "framework/messagebox.h"

namespace {

constexpr int kClosedBeforeGrabMs = 300;

// Whether the desktop names a wlroots compositor (sway and its kin), whose XWayland windows have
// title bars and borders of the compositor's own.
bool IsWlrootsDesktop()
{
    if (!qEnvironmentVariableIsEmpty("SWAYSOCK"))
        return true;
    static const QStringList kNames = {"sway", "wlroots", "river", "wayfire", "hyprland"};
    for (const QString& name : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':')))
        if (kNames.contains(name.toLower()))
            return true;
    return false;
}

// Whether moving the window frames the region: the window system must tell where the window
// stands, its frame included, and put it where it is asked. A Wayland client is told neither. An
// X11 window of XWayland on a wlroots compositor is told where its inside stands, not of the title
// bar and borders the compositor draws around it, and a floating one is put where the compositor
// likes (sway centres it), so there too the region is framed on a picture of the screen.
bool FramingByWindowWorks()
{
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland")))
        return false;
    if (platform != QLatin1String("xcb") || !IsWlrootsDesktop())
        return true;
    // XWayland names its outputs XWAYLAND0, XWAYLAND1, ... (before version 23 it has no extension
    // of its own to ask for).
    for (const QScreen* pScreen : QGuiApplication::screens())
        if (pScreen->name().startsWith(QLatin1String("XWAYLAND")))
            return false;
    return true;
}

QMargins FrameMargins(const QWidget* pWindow)
{
    const QRect frame = pWindow->frameGeometry();
    const QRect client = pWindow->geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

} // namespace

CSetRegionDlg::CSetRegionDlg()
    : CDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    // A caption and a sizing border, no system menu and no close box: Escape cancels.
    SetTemplate(Tr::tr("设定抓图区域"), 280, 184);
    AddStatic(IDC_STATIC, Tr::tr("左"), 10, 7, 9, 8);
    AddEdit(IDC_REGION_LEFT, 22, 4, 27, 14);
    AddStatic(IDC_STATIC, Tr::tr("上"), 54, 7, 9, 8);
    AddEdit(IDC_REGION_TOP, 66, 3, 27, 14);
    AddStatic(IDC_STATIC, Tr::tr("右"), 97, 7, 9, 8);
    AddEdit(IDC_REGION_RIGHT, 109, 3, 27, 14);
    AddStatic(IDC_STATIC, Tr::tr("下"), 140, 7, 9, 8);
    AddEdit(IDC_REGION_BOTTOM, 152, 3, 27, 14);
    AddGroupBox(IDC_STATIC, Tr::tr("说明"), 10, 20, 170, 34);
    m_pExplanation =
        AddStatic(IDC_STATIC, Tr::tr("拖动本窗体、改变窗体大小，使得窗体大小（包括顶端菜单栏）与抓图区域完全重合。"),
                  15, 33, 161, 17);
    AddGroupBox(IDC_STATIC, Tr::tr("提示"), 10, 61, 170, 34);
    AddStatic(IDC_STATIC, Tr::tr("可以让窗体比抓图区域稍小，一定要避免将地图边框也包括在抓图区域内。"), 15, 74, 162,
              18);
    AddButton(IDOK, Tr::tr("确定"), 11, 103, 50, 14, true);
    AddButton(IDCANCEL, Tr::tr("取消"), 66, 103, 50, 14);
    AddButton(IDC_REGION_APPLY, Tr::tr("应用"), 121, 103, 50, 14);
    OnClicked(IDC_REGION_APPLY, [this] { OnApply(); });
    AddButton(IDC_REGION_PICK, Tr::tr("框选…"), 121, 103, 50, 14);
    OnClicked(IDC_REGION_PICK, [this] { OnPick(); });
    m_bWindowPositionKnown = s_bWindowPositionKnown.value_or(FramingByWindowWorks());
    // The window frames the map: any size goes, also one smaller than its controls.
    setMinimumSize(1, 1);
}

CSetRegionDlg::~CSetRegionDlg() = default;

void CSetRegionDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_REGION_BOTTOM, m_nBottom);
    DDV_MinMaxInt(pDX, m_nBottom, 0, kRegionCoordinateMax);
    DDX_Text(pDX, IDC_REGION_LEFT, m_nLeft);
    DDV_MinMaxInt(pDX, m_nLeft, 0, kRegionCoordinateMax);
    DDX_Text(pDX, IDC_REGION_RIGHT, m_nRight);
    DDV_MinMaxInt(pDX, m_nRight, 0, kRegionCoordinateMax);
    DDX_Text(pDX, IDC_REGION_TOP, m_nTop);
    DDV_MinMaxInt(pDX, m_nTop, 0, kRegionCoordinateMax);
}

bool CSetRegionDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    GetDlgItem(IDC_REGION_APPLY)->setVisible(m_bWindowPositionKnown);
    GetDlgItem(IDC_REGION_PICK)->setVisible(!m_bWindowPositionKnown);
    if (!m_bWindowPositionKnown) {
        // The window says where it is only by the numbers: the stored region, typed ones, or one
        // framed on a picture of the screen.
        m_pExplanation->setText(Tr::tr("此桌面上移动本窗体不能设定区域：请填入数字，或按“框选”在屏幕图像上拖出。"));
        // Not a frame here: just the controls, with the margin they have at the top left also at
        // the bottom right, rather than the framing size with an empty half.
        const QRect used = childrenRect();
        resize(used.right() + 1 + used.left(), used.bottom() + 1 + used.top());
        show();
        if (m_pDoc) {
            const CRect rc = m_rcShown.value_or(m_pDoc->GetRegion());
            m_nLeft = rc.left;
            m_nTop = rc.top;
            m_nRight = rc.right;
            m_nBottom = rc.bottom;
        }
        UpdateData(false);
        return true;
    }
    if (m_pDoc) {
        if (m_pDoc->GetRegion().IsRectEmpty()) {
            // No region yet: the window starts at its own size in the middle of the screen.
            resize(GetTemplateSize());
            if (const QScreen* pScreen = QGuiApplication::primaryScreen()) {
                QRect rc(QPoint(), GetTemplateSize());
                rc.moveCenter(pScreen->availableGeometry().center());
                move(rc.topLeft());
            }
            show();
        } else {
            // Placed once before it is shown, so it appears there, and again once shown, when
            // Qt knows the frame that is part of the outer rectangle.
            SetWindowRectPhysical(this, m_pDoc->GetRegion());
            show();
            PlaceWindow(m_pDoc->GetRegion());
        }
    }
    ShowWindowRect();
    return true;
}

IWindowRects* CSetRegionDlg::GetWindowRects() const
{
    return m_pDoc ? m_pDoc->GetPlatform().pWindowRects : nullptr;
}

void CSetRegionDlg::PlaceWindow(const CRect& rc)
{
    if (IWindowRects* pRects = GetWindowRects()) {
        if (!m_pPlacer) {
            m_pPlacer = std::make_unique<CWindowPlacer>(this, pRects);
            m_pPlacer->onPlaced = [this] { ShowWindowRect(); };
            m_pPlacer->SetAnySize(true);
        }
        m_pPlacer->Place(rc);
        return;
    }
    SetWindowRectPhysical(this, rc);
    m_rcPlaced = rc;
    m_frameUsed = FrameMargins(this);
}

void CSetRegionDlg::FollowFrame()
{
    // A window manager frames the window after it has been placed: the rectangle asked for is
    // the outer one, so it is asked for again with the frame the window now has.
    if (!m_rcPlaced || !isVisible())
        return;
    const QMargins frame = FrameMargins(this);
    if (frame == m_frameUsed)
        return;
    const CRect rc = *m_rcPlaced;
    m_rcPlaced.reset();
    SetWindowRectPhysical(this, rc);
}

void CSetRegionDlg::ShowWindowRect()
{
    if (!m_bWindowPositionKnown)
        return;
    // Here, once the window is on the screen and whenever it moves: the toolkit sets its size
    // steps again at times, and not before its own requests have reached the server.
    if (IWindowRects* pRects = GetWindowRects(); pRects && isVisible())
        pRects->AllowEverySize(static_cast<std::uint64_t>(winId()));
    const CRect rc = GetWindowRectPhysical(this, GetWindowRects());
    m_nLeft = rc.left;
    m_nTop = rc.top;
    m_nRight = rc.right;
    m_nBottom = rc.bottom;
    UpdateData(false);
}

void CSetRegionDlg::moveEvent(QMoveEvent* pEvent)
{
    CDialog::moveEvent(pEvent);
    if (!isVisible())
        return;
    FollowFrame();
    ShowWindowRect();
}

void CSetRegionDlg::resizeEvent(QResizeEvent* pEvent)
{
    CDialog::resizeEvent(pEvent);
    if (!isVisible())
        return;
    FollowFrame();
    ShowWindowRect();
}

void CSetRegionDlg::OnApply()
{
    if (!UpdateData(true))
        return;
    PlaceWindow(CRect(m_nLeft, m_nTop, m_nRight, m_nBottom));
    // The edits show where the window really is (it may not get every size asked for).
    ShowWindowRect();
}

void CSetRegionDlg::OnPick()
{
    // Numbers the edits refuse start the framing from nothing rather than stopping it.
    m_rcPick = UpdateData(true) ? CRect(m_nLeft, m_nTop, m_nRight, m_nBottom) : CRect();
    // Closed, not hidden (hiding ends the modal run in some versions of the toolkit): the screen
    // is grabbed without this window, and the window comes back afterwards.
    EndDialog(IDC_REGION_PICK);
}

void CSetRegionDlg::OnOK()
{
    if (!UpdateData(true))
        return;
    if (m_pDoc)
        m_pDoc->SetRegion(CRect(m_nLeft, m_nTop, m_nRight, m_nBottom));
    EndDialog(IDOK);
}

void RunFramingWindow(CTilmakDoc* pDoc)
{
    std::optional<CRect> rcShown;
    for (;;) {
        CRect rcPick;
        {
            CSetRegionDlg dlg;
            dlg.m_pDoc = pDoc;
            dlg.m_rcShown = rcShown;
            if (dlg.DoModal() != IDC_REGION_PICK)
                return;
            rcPick = dlg.m_rcPick;
        }
        // The compositor takes a moment to show the screen without the closed window.
        QEventLoop wait;
        QTimer::singleShot(kClosedBeforeGrabMs, &wait, &QEventLoop::quit);
        wait.exec();
        rcShown = CRegionPicker::Pick(pDoc ? pDoc->GetPlatform().pScreen : nullptr, rcPick).value_or(rcPick);
    }
}
