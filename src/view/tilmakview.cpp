#include "view/tilmakview.h"
#include "framework/uilanguage.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QRegion>
#include <QScrollBar>

#include "capture/tilmakdoc.h"
#include "settings/hotkey.h"

namespace {

// A product of a pixel count and the zoom, truncated toward zero and kept within int.
int TruncatedProduct(std::int64_t n, double zoom)
{
    const double v = std::trunc(static_cast<double>(n) * zoom);
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(v);
}

} // namespace

// --- CTilmakDocCommands ---

CTilmakDocCommands::CTilmakDocCommands()
{
    auto enableWithMosaic = [this](CCmdUI& cmdUI) { cmdUI.Enable(HasMosaic()); };
    OnCommand(ID_VIEW_ZOOMIN, [this] { m_pDoc->OnViewZoomIn(); });
    OnUpdateCommandUI(ID_VIEW_ZOOMIN, enableWithMosaic);
    OnCommand(ID_VIEW_ZOOMOUT, [this] { m_pDoc->OnViewZoomOut(); });
    OnUpdateCommandUI(ID_VIEW_ZOOMOUT, enableWithMosaic);
    OnCommand(ID_EDIT_CLEAR, [this] { m_pDoc->OnEditClear(); });
    OnUpdateCommandUI(ID_EDIT_CLEAR, enableWithMosaic);
}

bool CTilmakDocCommands::HasMosaic() const
{
    return m_pDoc && m_pDoc->GetImage().IsValid() && m_pDoc->GetImage().GetWidth() != 0 &&
           m_pDoc->GetImage().GetHeight() != 0;
}

// --- CTilmakView ---

CTilmakView::CTilmakView(QWidget* pParent) : QAbstractScrollArea(pParent)
{
    // The view paints every pixel itself, the picture and the background beside it, so nothing
    // is erased first and nothing flickers while panning.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int nAction) { OnScrollAction(Qt::Horizontal, nAction); });
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int nAction) { OnScrollAction(Qt::Vertical, nAction); });

    // The capture commands: enabled by their rules once something opens their sheets.
    OnUpdateCommandUI(ID_CAPTURE_REGION, [](CCmdUI& cmdUI) { cmdUI.Enable(true); });
    OnUpdateCommandUI(ID_CAPTURE_WIZARD, [](CCmdUI& cmdUI) { cmdUI.Enable(true); });
    auto regionSet = [this](CCmdUI& cmdUI) { cmdUI.Enable(m_pDoc && !m_pDoc->GetRegion().IsRectEmpty()); };
    OnUpdateCommandUI(ID_CAPTURE_WIDTH, regionSet);
    OnUpdateCommandUI(ID_CAPTURE_HEIGHT, regionSet);
    OnUpdateCommandUI(ID_CAPTURE_START, [this](CCmdUI& cmdUI) { cmdUI.Enable(m_pDoc && m_pDoc->CanStartCapture()); });

    OnCommand(ID_VIEW_SEAMS, [this] {
        m_bShowSeams = !m_bShowSeams;
        viewport()->update();
    });
    OnUpdateCommandUI(ID_VIEW_SEAMS, [this](CCmdUI& cmdUI) { cmdUI.SetCheck(m_bShowSeams); });

    UpdateBars();
}

CTilmakView::~CTilmakView()
{
    if (m_pDoc)
        m_pDoc->RemoveView(this);
}

void CTilmakView::SetDocument(CTilmakDoc* pDoc)
{
    if (m_pDoc)
        m_pDoc->RemoveView(this);
    m_pDoc = pDoc;
    m_docCommands.SetDocument(pDoc);
    if (m_pDoc)
        m_pDoc->AddView(this);
}

void CTilmakView::SetCommandHandler(int nID, std::function<void()> handler)
{
    if (handler)
        m_sheetCommands[nID] = std::move(handler);
    else
        m_sheetCommands.erase(nID);
}

bool CTilmakView::OnCmdMsg(int nID, CCmdUI* pCmdUI)
{
    switch (nID) {
    case ID_CAPTURE_REGION:
    case ID_CAPTURE_WIZARD:
    case ID_CAPTURE_WIDTH:
    case ID_CAPTURE_HEIGHT:
    case ID_CAPTURE_START: {
        auto it = m_sheetCommands.find(nID);
        if (it == m_sheetCommands.end())
            return false; // nothing opens its sheet: not answered, so disabled
        if (pCmdUI)
            return CCmdTarget::OnCmdMsg(nID, pCmdUI);
        const std::function<void()> handler = it->second;
        handler();
        return true;
    }
    default:
        break;
    }
    if (CCmdTarget::OnCmdMsg(nID, pCmdUI))
        return true;
    return m_pDoc && m_docCommands.OnCmdMsg(nID, pCmdUI);
}

// --- Updates ---

void CTilmakView::OnInitialUpdate()
{
    OnUpdate(0);
    SetScrollSizes(QSize(100, 100));
}

void CTilmakView::OnUpdate(int nHint)
{
    // A total being measured is not the map's size yet: the size page tells the views when it
    // closes.
    if (nHint == kHintMapWidthMeasured || nHint == kHintMapHeightMeasured || nHint == kHintMapMeasureLost)
        return;
    SetScrollSizesFromDocument();
    if (nHint == kHintZoomChanged)
        viewport()->update();
}

QSize CTilmakView::GetDisplayedSize() const
{
    if (!m_pDoc)
        return QSize(0, 0);
    const double zoom = m_pDoc->GetZoom();
    return QSize(TruncatedProduct(m_pDoc->GetMapWidth(), zoom), TruncatedProduct(m_pDoc->GetMapHeight(), zoom));
}

void CTilmakView::SetScrollSizesFromDocument()
{
    const QSize displayed = GetDisplayedSize();
    if (displayed.width() > 0 && displayed.height() > 0)
        SetScrollSizes(displayed);
}

void CTilmakView::SetScrollSizes(QSize sizeTotal, QSize sizePage, QSize sizeLine)
{
    m_totalLog = sizeTotal;
    m_pageDev = sizePage;
    if (m_pageDev.width() <= 0)
        m_pageDev.setWidth(m_totalLog.width() / 10);
    if (m_pageDev.height() <= 0)
        m_pageDev.setHeight(m_totalLog.height() / 10);
    m_lineDev = sizeLine;
    if (m_lineDev.width() <= 0)
        m_lineDev.setWidth(m_pageDev.width() / 10);
    if (m_lineDev.height() <= 0)
        m_lineDev.setHeight(m_pageDev.height() / 10);
    UpdateBars();
}

void CTilmakView::UpdateBars()
{
    const QSize visible = viewport()->size();
    QScrollBar* pH = horizontalScrollBar();
    QScrollBar* pV = verticalScrollBar();
    pH->setRange(0, std::max(0, m_totalLog.width() - visible.width()));
    pV->setRange(0, std::max(0, m_totalLog.height() - visible.height()));
    // The bars' thumbs show what is visible; a click beside a thumb moves a page (see
    // OnScrollAction). An arrow moves at least a pixel.
    pH->setPageStep(std::max(1, visible.width()));
    pV->setPageStep(std::max(1, visible.height()));
    pH->setSingleStep(std::max(1, m_lineDev.width()));
    pV->setSingleStep(std::max(1, m_lineDev.height()));
}

void CTilmakView::OnScrollAction(Qt::Orientation orientation, int nAction)
{
    QScrollBar* pBar = orientation == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
    const int nPage = std::max(1, orientation == Qt::Horizontal ? m_pageDev.width() : m_pageDev.height());
    // The slider has moved by the visible size already; the value still holds where it was.
    if (nAction == QAbstractSlider::SliderPageStepAdd)
        pBar->setSliderPosition(pBar->value() + std::min(nPage, pBar->maximum() - pBar->value()));
    else if (nAction == QAbstractSlider::SliderPageStepSub)
        pBar->setSliderPosition(pBar->value() - std::min(nPage, pBar->value() - pBar->minimum()));
}

QPoint CTilmakView::GetScrollPosition() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void CTilmakView::ScrollToPosition(QPoint pt)
{
    horizontalScrollBar()->setValue(pt.x());
    verticalScrollBar()->setValue(pt.y());
}

void CTilmakView::scrollContentsBy(int dx, int dy)
{
    // Only the part that comes into view is drawn; the rest is moved.
    viewport()->scroll(dx, dy);
}

void CTilmakView::resizeEvent(QResizeEvent* pEvent)
{
    QAbstractScrollArea::resizeEvent(pEvent);
    // Only the scroll sizes are set again, and only when the displayed size is not empty; the
    // bars follow the new visible size either way.
    SetScrollSizesFromDocument();
    UpdateBars();
}

void CTilmakView::changeEvent(QEvent* pEvent)
{
    QAbstractScrollArea::changeEvent(pEvent);
    // The picture may have grown while another program was in front (a capture pastes without
    // telling the view): show it as it is now when the window comes back.
    if (pEvent->type() == QEvent::ActivationChange && isActiveWindow())
        viewport()->update();
}

// --- Drawing ---

void CTilmakView::paintEvent(QPaintEvent* pEvent)
{
    QPainter painter(viewport());
    OnDraw(painter, pEvent->rect());
}

void CTilmakView::OnDraw(QPainter& painter, const QRect& rcClip)
{
    const QColor background = palette().color(QPalette::Base);
    const QPoint origin = -GetScrollPosition();
    const CxImage* pImage = m_pDoc ? &m_pDoc->GetImage() : nullptr;
    const std::int64_t w = pImage ? pImage->GetWidth() : 0;
    const std::int64_t h = pImage ? pImage->GetHeight() : 0;

    // A large mosaic is drawn from its reduced levels; without them (their memory could not be
    // had) every repaint would read the whole visible part of it, so the view says why instead.
    const CMosaicLevels* pLevels = m_pDoc ? &m_pDoc->GetLevels() : nullptr;
    const bool bLevels = pImage && pLevels->Matches(*pImage);
    if (!bLevels && static_cast<unsigned long long>(w) * static_cast<unsigned long long>(h) >= kPreviewPixelLimit) {
        painter.fillRect(rcClip, background);
        painter.setPen(palette().color(QPalette::Text));
        painter.setFont(font());
        const QRect rcText(origin + QPoint(100, 100), QSize(INT_MAX / 4, INT_MAX / 4));
        painter.drawText(rcText, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, Tr::tr(kPreviewLimitText));
        return;
    }

    DrawPicture(painter, rcClip, pImage, m_pDoc ? m_pDoc->GetZoom() : 1.0f, origin, background,
                bLevels ? pLevels : nullptr);
    if (m_bShowSeams && m_pDoc && pImage && pImage->IsValid())
        DrawSeams(painter, m_pDoc->GetZoom(), origin);
}

void CTilmakView::DrawSeams(QPainter& painter, float zoom, QPoint origin)
{
    const auto at = [&](std::int64_t v, int o) { return double(o) + double(v) * double(zoom); };
    painter.save();
    for (const TileRecord& t : m_pDoc->GetReport().GetTiles()) {
        QColor colour;
        switch (t.check) {
        case SeamCheck::First:
            continue;
        case SeamCheck::Verified:
            colour = QColor(0, 170, 0);
            break;
        case SeamCheck::Corrected:
        case SeamCheck::Unverified:
            colour = QColor(240, 200, 0);
            break;
        case SeamCheck::Failed:
            colour = QColor(220, 0, 0);
            break;
        }
        painter.setPen(QPen(colour, 2));
        // The seam is the tile's edge toward the tile before it; a failed tile is outlined whole.
        const QRectF seam = SeamOf(t);
        const QPointF a(at(std::int64_t(seam.left()), origin.x()), at(std::int64_t(seam.top()), origin.y()));
        const QPointF b(at(std::int64_t(seam.right()), origin.x()), at(std::int64_t(seam.bottom()), origin.y()));
        if (seam.width() > 0 && seam.height() > 0)
            painter.drawRect(QRectF(a, b));
        else
            painter.drawLine(a, b);
    }
    painter.restore();
}

QRectF CTilmakView::SeamOf(const TileRecord& t)
{
    const double x0 = t.x, y0 = t.y, x1 = double(t.x) + t.width, y1 = double(t.y) + t.height;
    if (t.check == SeamCheck::Failed)
        return QRectF(QPointF(x0, y0), QPointF(x1, y1));
    switch (t.direction) {
    case DragDirection::Right:
        return QRectF(QPointF(x0, y0), QPointF(x0, y1));
    case DragDirection::Left:
        return QRectF(QPointF(x1, y0), QPointF(x1, y1));
    case DragDirection::Down:
        return QRectF(QPointF(x0, y0), QPointF(x1, y0));
    default:
        return QRectF(QPointF(x0, y0), QPointF(x1, y1));
    }
}

void CTilmakView::ShowSeam(const TileRecord& t)
{
    m_bShowSeams = true;
    // The scroll sizes follow the mosaic, which may have grown behind the map program.
    SetScrollSizesFromDocument();
    const float zoom = m_pDoc ? m_pDoc->GetZoom() : 1.0f;
    const QPointF middle = SeamOf(t).center() * double(zoom);
    const QSize visible = viewport()->size();
    ScrollToPosition(QPoint(static_cast<int>(middle.x()) - visible.width() / 2,
                            static_cast<int>(middle.y()) - visible.height() / 2));
    viewport()->update();
}

void CTilmakView::DrawPicture(QPainter& painter, const QRect& rcClip, const CxImage* pImage, float zoom, QPoint origin,
                              const QColor& background, const CMosaicLevels* pLevels)
{
    const std::int64_t w = pImage ? pImage->GetWidth() : 0;
    const std::int64_t h = pImage ? pImage->GetHeight() : 0;
    // The picture's extent: natural size at zoom 1, else scaled and truncated.
    std::int64_t dw = 0, dh = 0;
    if (pImage && pImage->IsValid()) {
        dw = zoom == 1.0f ? w : TruncatedProduct(w, zoom);
        dh = zoom == 1.0f ? h : TruncatedProduct(h, zoom);
    }
    const std::int64_t left = std::max<std::int64_t>(rcClip.left(), origin.x());
    const std::int64_t top = std::max<std::int64_t>(rcClip.top(), origin.y());
    const std::int64_t right = std::min<std::int64_t>(std::int64_t(rcClip.right()) + 1, origin.x() + dw);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t(rcClip.bottom()) + 1, origin.y() + dh);
    if (dw <= 0 || dh <= 0 || left >= right || top >= bottom) {
        painter.fillRect(rcClip, background);
        return;
    }
    const QRect rcPicture(int(left), int(top), int(right - left), int(bottom - top));
    for (const QRect& rc : QRegion(rcClip).subtracted(QRegion(rcPicture)))
        painter.fillRect(rc, background);

    // The visible part in the screen's own pixels (more than one per logical pixel on a high
    // resolution screen), counted from the picture's top-left corner.
    const qreal dpr = viewport()->devicePixelRatioF();
    const std::int64_t scaledW = std::llround(double(dw) * dpr);
    const std::int64_t scaledH = std::llround(double(dh) * dpr);
    const std::int64_t x0 =
        std::clamp<std::int64_t>(std::int64_t(std::floor(double(left - origin.x()) * dpr)), 0, scaledW);
    const std::int64_t y0 =
        std::clamp<std::int64_t>(std::int64_t(std::floor(double(top - origin.y()) * dpr)), 0, scaledH);
    const std::int64_t x1 =
        std::clamp<std::int64_t>(std::int64_t(std::ceil(double(right - origin.x()) * dpr)), 0, scaledW);
    const std::int64_t y1 =
        std::clamp<std::int64_t>(std::int64_t(std::ceil(double(bottom - origin.y()) * dpr)), 0, scaledH);
    const int nWidth = int(x1 - x0);
    const int nHeight = int(y1 - y0);
    if (nWidth <= 0 || nHeight <= 0)
        return;

    if (m_buffer.width() < nWidth || m_buffer.height() < nHeight)
        m_buffer =
            QImage(std::max(nWidth, m_buffer.width()), std::max(nHeight, m_buffer.height()), QImage::Format_RGB32);
    m_buffer.setDevicePixelRatio(dpr);
    RenderTarget target;
    target.pBits = reinterpret_cast<std::uint32_t*>(m_buffer.bits());
    target.nStride = m_buffer.bytesPerLine() / 4;
    target.nWidth = nWidth;
    target.nHeight = nHeight;
    // Screen pixels per mosaic pixel; a power of two but on a screen scaled by a fraction.
    int exponent = 0;
    const double mantissa = std::frexp(double(zoom) * dpr, &exponent);
    if (mantissa == 0.5)
        m_renderer.RenderZoomed(*pImage, pLevels, exponent - 1, x0, y0, target);
    else
        m_renderer.RenderFromLevel(*pImage, pLevels, scaledW, scaledH, x0, y0, target);
    painter.drawImage(QPointF(origin.x() + double(x0) / dpr, origin.y() + double(y0) / dpr), m_buffer,
                      QRectF(0, 0, nWidth, nHeight));
}

// --- Panning ---

QSize CTilmakView::GetParentFrameClientSize() const
{
    const QWidget* pFrame = window();
    QSize size = pFrame->size();
    // The frame's client area lies below its menu; toolbar and status bar are part of it.
    if (const auto* pMain = qobject_cast<const QMainWindow*>(pFrame))
        if (const QWidget* pMenu = pMain->menuWidget(); pMenu && pMenu->isVisible())
            size.rheight() -= pMenu->height();
    return size;
}

void CTilmakView::mousePressEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(pEvent);
        return;
    }
    viewport()->setCursor(Qt::SizeAllCursor);
    m_ptAnchor = pEvent->position().toPoint();
    m_ptScrollAtPress = GetScrollPosition();
}

void CTilmakView::mouseMoveEvent(QMouseEvent* pEvent)
{
    if (m_ptAnchor.x() == -1) {
        QAbstractScrollArea::mouseMoveEvent(pEvent);
        return;
    }
    viewport()->setCursor(Qt::SizeAllCursor);
    const QPoint q = pEvent->position().toPoint();
    const QSize frame = GetParentFrameClientSize();
    // The picture follows the pointer; along a side where it fits in the frame it stays put.
    const int x = m_totalLog.width() > frame.width() ? m_ptScrollAtPress.x() + m_ptAnchor.x() - q.x() : 0;
    const int y = m_totalLog.height() > frame.height() ? m_ptScrollAtPress.y() + m_ptAnchor.y() - q.y() : 0;
    ScrollToPosition(QPoint(x, y));
    viewport()->update();
}

void CTilmakView::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(pEvent);
        return;
    }
    m_ptAnchor = QPoint(-1, -1);
    // The usual cursor comes back as the pointer moves on.
    viewport()->unsetCursor();
}
