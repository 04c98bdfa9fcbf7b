// CMainFrame: the program's main window. It holds the capture document and its view, the menu
// with the accelerators, the toolbar and the status bar (the message pane with the prompts and
// "就绪", and the lock indicators "大写", "数字", "滚动"). Commands go first to the view (and
// through it to the document), then to the frame, then to the application. The caption is the
// document's title and "Quorvel".
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QMainWindow>

#include "capture/captureprogress.h"
#include "framework/cmdtarget.h"
#include "imaging/ximage.h"
#include "platform/lockstate.h"
#include "text/uitext.h"

// What the user is told when a continued capture's first grab does not show what the recovered
// mosaic holds there; %1 and %2: the map pixel the region's top-left corner must show.
inline constexpr char kNotWhereStoppedText[] =
    QT_TRANSLATE_NOOP("Tr", "地图没有停在中断的抓图停下的位置：抓图区域里的地图与已抓到的拼图在那里的内容不符。"
                            "为了不覆盖已经抓好的部分，这一幅没有抓入拼图，自动抓图已停止。\n\n"
                            "请将地图拖到抓图区域的左上角对准整张地图中距左边 %1 像素、距上边 %2 像素处，"
                            "然后再按快捷键继续抓图。");
// The same where nothing there tells whether the map stands right (one colour, too little captured).
inline constexpr char kCannotTellWhereText[] = QT_TRANSLATE_NOOP(
    "Tr", "无法核对地图是否停在中断的抓图停下的位置：抓图区域里的地图在那里只有一种颜色，或已抓到的部分太少。"
          "为了不覆盖已经抓好的部分，这一幅没有抓入拼图，自动抓图已停止。\n\n"
          "请确认抓图区域的左上角对准整张地图中距左边 %1 像素、距上边 %2 像素处，然后再按一次快捷键："
          "这一幅将抓入拼图，并标为未核对。");

class CCommandBars;
class CProgressPanel;
class CSingleDocTemplate;
class CTilmakDoc;
class CTilmakView;
class QLabel;
class QTimer;
class QToolBar;

class CCaptureNotice;

class CMainFrame : public QMainWindow, public CCmdTarget {
public:
    explicit CMainFrame(QWidget* pParent = nullptr);
    ~CMainFrame() override;

    // Creates the document, the view, the toolbar and the status bar; commands the frame does
    // not answer go to pAppTarget. The template answers the file commands (one of the program's
    // own unless given). False when a bar could not be made: then the frame must not be shown.
    bool Create(CCmdTarget* pAppTarget, std::unique_ptr<CSingleDocTemplate> pTemplate = nullptr);

    CTilmakDoc* GetActiveDocument() const { return m_pDoc.get(); }
    CTilmakView* GetActiveView() const { return m_pView; }
    CSingleDocTemplate& GetDocTemplate() const { return *m_pTemplate; }
    CCommandBars* GetCommandBars() const { return m_pBars; }
    QToolBar* GetToolBar() const { return m_pToolBar; }
    QLabel* GetMessagePane() const { return m_pMessagePane; }
    QLabel* GetIndicator(int nIndex) const { return m_pIndicators[nIndex]; } // 0 caps, 1 num, 2 scroll

    // Where the lock keys' state comes from; without a source the indicators stay blank.
    void SetLockStateSource(std::function<LockState()> source);
    // Shows each indicator's label while its lock is on, nothing while it is off.
    void UpdateIndicators();

    // Works out every command's state now (the frame also does so whenever it goes idle).
    void UpdateCommandUI();
    // The view, then the frame, then the application.
    bool OnCmdMsg(int nID, CCmdUI* pCmdUI) override;
    // The caption from the document's title; during a capture led by the tile count "k/N".
    void OnUpdateFrameTitle();
    // After each tile of a capture: k/N in the caption. At its end: the report's summary in the
    // message pane (the whole of it in the pane's tooltip), or, where a seam was left unchecked,
    // the tile from which the mosaic may be wrong in the pane, the seam in view and a box that
    // offers to capture again from there. An automatic capture the user stopped shows that tile
    // and seam too, without the box. While an automatic capture runs, the progress panel, where
    // there is one.
    void OnCaptureProgress(CaptureEvent event);

    // Shows each automatic capture's progress in a panel beside the region, with the stop hotkey's
    // text from stopKeyText. Only where the program places its own windows (X11): elsewhere the
    // desktop would put the panel where it likes, over the region or beside the map program.
    void EnableProgressPanel(std::function<QString()> stopKeyText);
    CProgressPanel* GetProgressPanel() const { return m_pPanel.get(); }
    // A tile lost for want of memory: the user is told, once the capture's step has returned.
    void OnTileLost();
    // A continued capture's first grab did not show what the recovered mosaic holds there.
    void OnNotWhereStopped();
    // The capture again from tile (number, row and column in place), as the box at the end of a
    // capture with an unchecked seam offers: the window gets out of the map program's way, then
    // the document starts it. Where it cannot, the user is told.
    void CaptureAgainFrom(const TileRecord& tile, const TilePlaceInWalk& place);
    // How long the window is given to get out of the map program's way.
    static constexpr int kOutOfTheWayMs = 500;

    // How 24-bit mosaics go into TIFF files: Save As starts with the matching filter, and the
    // document writes them so. The user's pick of a TIFF filter in Save As changes it and is told
    // to onTiffRgbChosen, so that it is remembered.
    void SetTiffRgb(TiffRgb rgb);
    std::function<void(TiffRgb)> onTiffRgbChosen;

    // Run when the user clicks the notification of a capture's end, with the desktop's activation
    // token for the click (empty where it gave none): the program's window is brought back.
    std::function<void(const QString& token)> onNoticeActivated;

    // Called once the window has closed for good (the document is closed by then): the
    // program ends with its main window.
    std::function<void()> onClosed;

protected:
    // Closing offers to save a modified document first; the document is closed with the window.
    void closeEvent(QCloseEvent* pEvent) override;
    // No menu of bars on a right click: the View menu shows and hides them.
    QMenu* createPopupMenu() override { return nullptr; }

private:
    bool CreateToolBar();
    bool CreateStatusBar();
    // The desktop's notification of the end (the one before replaced), or a beep where none answers.
    void Notify(const QString& title, const QString& body);
    // Where the report names a tile whose seam was not vouched for: the status bar says so, the
    // view shows the seams with that one in the middle, and the tile's place is returned.
    std::optional<TilePlaceInWalk> ShowUnvouchedSeam(const QString& summary);

    std::unique_ptr<CTilmakDoc> m_pDoc;
    std::unique_ptr<CSingleDocTemplate> m_pTemplate;
    CTilmakView* m_pView = nullptr;
    CCmdTarget* m_pAppTarget = nullptr;
    CCommandBars* m_pBars = nullptr;
    QToolBar* m_pToolBar = nullptr;
    QLabel* m_pMessagePane = nullptr;
    QLabel* m_pIndicators[3] = {};
    std::function<LockState()> m_lockSource;
    QTimer* m_pLockTimer = nullptr;
    bool m_bDocumentClosed = false;
    QString m_strProgress;          // "k/N" while a capture runs
    bool m_bTileLostShown = false;  // its message is on screen (or about to be)
    bool m_bNotWhereShown = false;  // the same for a continued capture's refused grab
    bool m_bUnvouchedShown = false; // the box about an unchecked seam is on screen (or about to be)
    std::unique_ptr<CProgressPanel> m_pPanel;
    std::function<QString()> m_stopKeyText;
    CCaptureNotice* m_pNotice = nullptr; // made at the first capture's end
};
