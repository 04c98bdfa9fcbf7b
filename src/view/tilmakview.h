// CTilmakView: the one view of the main frame. It shows the capture document's mosaic scaled by
// the document's zoom in a scrolling area whose size comes from the map's total size, lets the
// user pan the picture by dragging it with the left button, and is the command target of the
// capture commands (region, wizard, width, height, start), whose sheets others open.
//
// Scrolling keeps the state a scroll view is known by: the total size, the page and line steps
// and the scroll position, in pixels of the screen (one logical unit per pixel).
#pragma once

#include <functional>
#include <map>
#include <memory>

#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QSize>

#include "capture/capturereport.h"
#include "framework/cmdtarget.h"
#include "framework/doc/document.h"
#include "view/mosaicrender.h"

class CTilmakDoc;
class CxImage;
class CMosaicLevels;
class QColor;
class QPainter;

// Command numbers of the capture commands and the commands the document answers for the view.
enum : int {
    ID_CAPTURE_REGION = 32772,
    ID_CAPTURE_OPTIONS = 32773,
    ID_CAPTURE_START = 32774,
    ID_CAPTURE_WIZARD = 32775,
    ID_CAPTURE_WIDTH = 32776,
    ID_CAPTURE_HEIGHT = 32777,
    ID_VIEW_ZOOMIN = 32783,
    ID_VIEW_ZOOMOUT = 32784,
    ID_VIEW_SEAMS = 32795,
    ID_EDIT_CLEAR = 57632,
};

// Mosaics of this many pixels or more are drawn only from their reduced levels; where those could
// not be had, the view says why instead.
constexpr unsigned long long kPreviewPixelLimit = 100000000ULL;
inline constexpr char kPreviewLimitText[] =
    QT_TRANSLATE_NOOP("Tr", "长宽乘积超过了10000*10000，为节省内存，不再显示预览结果");

// The commands the capture document answers: zoom in, zoom out and Clear, enabled while there is
// a mosaic (a valid image with a non-zero width and height).
class CTilmakDocCommands : public CCmdTarget {
public:
    CTilmakDocCommands();
    void SetDocument(CTilmakDoc* pDoc) { m_pDoc = pDoc; }
    bool HasMosaic() const;

private:
    CTilmakDoc* m_pDoc = nullptr;
};

class CTilmakView : public QAbstractScrollArea, public IDocumentView, public CCmdTarget {
public:
    explicit CTilmakView(QWidget* pParent = nullptr);
    ~CTilmakView() override;

    // The document shown (not owned); the view registers with it for updates.
    void SetDocument(CTilmakDoc* pDoc);
    CTilmakDoc* GetDocument() const { return m_pDoc; }

    // --- Framework ---
    // After a document has been made new or opened: an update with hint 0, then a scrollable
    // area of 100 x 100 whatever the map's size, until the next update or resize.
    virtual void OnInitialUpdate();
    // New scroll sizes from the map's size; with kHintZoomChanged (222) also a full repaint.
    void OnUpdate(int nHint) override;
    // Draws the part rcClip (viewport coordinates) of the picture, and the background beside it;
    // for a mosaic at the preview limit or above without its reduced levels, the limit text instead.
    void OnDraw(QPainter& painter, const QRect& rcClip);
    // The picture part of OnDraw: the image scaled by zoom with its top-left corner at origin,
    // converting only what lies in rcClip, and the background beside it. Each screen pixel shows
    // the mosaic pixel it falls on, read from the image's reduced levels when they are given.
    void DrawPicture(QPainter& painter, const QRect& rcClip, const CxImage* pImage, float zoom, QPoint origin,
                     const QColor& background, const CMosaicLevels* pLevels = nullptr);
    // Over the picture, each seam of the last capture in the colour of its check: green verified,
    // yellow corrected or unverified, red failed. Shown until the View menu turns them off.
    void DrawSeams(QPainter& painter, float zoom, QPoint origin);
    bool IsShowingSeams() const { return m_bShowSeams; }
    // Turns the seams on and scrolls so that the seam of tile t (the edge toward the tile before
    // it; a failed tile whole) stands in the middle of the visible area, as far as the scroll
    // bars reach.
    void ShowSeam(const TileRecord& t);
    // The seam of tile t in mosaic pixels: a line along one edge of the tile (an empty width or
    // height), or the whole tile where it failed or no drag led to it.
    static QRectF SeamOf(const TileRecord& t);

    // Commands: the view's own and, after them, the document's.
    bool OnCmdMsg(int nID, CCmdUI* pCmdUI) override;
    // The handler of a capture command that opens a sheet (32772, 32774 to 32777). Without one
    // the command is disabled; with one it is enabled by its rule.
    void SetCommandHandler(int nID, std::function<void()> handler);

    // --- Scrolling ---
    // The map's total size times the zoom, each truncated toward zero.
    QSize GetDisplayedSize() const;
    // A total size; page and line steps left empty (or 0) take the defaults (a tenth of the total,
    // a tenth of the page).
    void SetScrollSizes(QSize sizeTotal, QSize sizePage = QSize(), QSize sizeLine = QSize());
    QSize GetTotalSize() const { return m_totalLog; }
    QSize GetPageSize() const { return m_pageDev; }
    QSize GetLineSize() const { return m_lineDev; }
    QPoint GetScrollPosition() const;
    // Scrolls so that pt is the top-left of the visible area, each coordinate kept within its
    // scroll bar's range.
    void ScrollToPosition(QPoint pt);

    // The panning anchor: (-1, -1) while no drag is in progress.
    QPoint GetDragAnchor() const { return m_ptAnchor; }

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* pEvent) override;

private:
    // Scroll sizes from the displayed size, when it is not empty.
    void SetScrollSizesFromDocument();
    // The scroll bars' ranges and steps from the total size and the visible area.
    void UpdateBars();
    // The client size of the frame window the view sits in.
    QSize GetParentFrameClientSize() const;
    // A page step of the scroll bars moves by the page size, not by what is visible.
    void OnScrollAction(Qt::Orientation orientation, int nAction);

    CTilmakDoc* m_pDoc = nullptr;
    CTilmakDocCommands m_docCommands;
    std::map<int, std::function<void()>> m_sheetCommands;

    QSize m_totalLog{100, 100};
    QSize m_pageDev{10, 10};
    QSize m_lineDev{1, 1};

    QPoint m_ptAnchor{-1, -1};      // client point of the press that started a drag
    QPoint m_ptScrollAtPress{0, 0}; // scroll position at that press

    CMosaicRenderer m_renderer;
    QImage m_buffer; // converted pixels of the last paint, reused
    bool m_bShowSeams = true;
};
