// CSetRegionDlg: the framing window (dialog 130, "设定抓图区域"). The user lays this always-on-top,
// resizable window over the map program's map area; its whole outer rectangle, title bar and
// borders included, in the screen's own pixels, becomes the capture region. Its four edits always
// show that rectangle as the window moves and resizes; numbers typed into them move the window on
// Apply, and OK takes what the edits hold as the document's region.
// Where the window system does not tell a window's position with its frame, or does not put it
// where asked (Wayland; XWayland on sway and its kin) the window cannot frame the map: it says
// so, its edits start with the stored region and change only when typed into or when the user
// frames the region on a full-screen picture of the screen (Frame, CRegionPicker).
#pragma once

#include <memory>
#include <optional>

#include "framework/dialog.h"
#include "platform/rect.h"

class CTilmakDoc;
class CWindowPlacer;
class IWindowRects;
class QLabel;

// Controls of dialog 130.
enum : int {
    IDC_REGION_RIGHT = 1032,
    IDC_REGION_LEFT = 1033,
    IDC_REGION_BOTTOM = 1034,
    IDC_REGION_TOP = 1035,
    IDC_REGION_APPLY = 1031,
    IDC_REGION_PICK = 1036,
};

// The edits take screen coordinates from 0 to this.
constexpr int kRegionCoordinateMax = 1000000;

class CSetRegionDlg : public CDialog {
public:
    // No parent window: the main window is hidden while the framing window is shown.
    CSetRegionDlg();
    ~CSetRegionDlg() override;

    void DoDataExchange(CDataExchange* pDX) override;
    // Shows the window topmost on the document's region, or where a new one starts when there is
    // none, and the edits with its rectangle.
    bool OnInitDialog() override;
    // Takes the edits' numbers as the document's region (when they are valid).
    void OnOK() override;
    // Apply: moves and sizes the window to the edits' rectangle.
    void OnApply();
    // Frame: ends the dialog with IDC_REGION_PICK and the edits' rectangle in m_rcPick; the caller
    // runs the picker and opens the window again with its result (RunFramingWindow).
    void OnPick();

    CTilmakDoc* m_pDoc = nullptr; // not owned; set before DoModal
    int m_nBottom = 0;
    int m_nLeft = 0;
    int m_nRight = 0;
    int m_nTop = 0;
    // Whether the window's position can be the region: unset, as the window system says (not on
    // Wayland, nor XWayland of a wlroots compositor); tests set it.
    static inline std::optional<bool> s_bWindowPositionKnown;
    // Where the window's position is not the region: what the edits show first instead of the
    // stored region, and what they held when Frame was pressed.
    std::optional<CRect> m_rcShown;
    CRect m_rcPick;

protected:
    void moveEvent(QMoveEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    // The window's outer rectangle into the members and the edits.
    void ShowWindowRect();
    // Places the window's outer rectangle, again once the window manager has framed it.
    void PlaceWindow(const CRect& rc);
    void FollowFrame();
    IWindowRects* GetWindowRects() const;

    // Where the window system tells the rectangles, the placer lands the window on them exactly.
    std::unique_ptr<CWindowPlacer> m_pPlacer;
    // Otherwise the toolkit's geometry: the rectangle asked for, until the frame is known.
    std::optional<CRect> m_rcPlaced;
    QMargins m_frameUsed;
    QLabel* m_pExplanation = nullptr;
    bool m_bWindowPositionKnown = true;
};

// Runs the framing window for pDoc until it is confirmed or cancelled; each time the user presses
// Frame, the screen is grabbed once the window is gone and the region dragged on it is what the
// window's edits show when it comes back.
void RunFramingWindow(CTilmakDoc* pDoc);
