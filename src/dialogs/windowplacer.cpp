#include "dialogs/windowplacer.h"

namespace {

constexpr int kTickMs = 10;
// How long a window manager gets to take a window on before it is placed as it stands, to answer
// a request, and for the whole placement.
constexpr qint64 kManageWaitMs = 500;
constexpr qint64 kAnswerWaitMs = 400;
constexpr qint64 kGiveUpMs = 10000;
constexpr int kMaxAsks = 8;
constexpr int kStillTicks = 2;
// A window that has landed is watched this long: the toolkit's own size request from showing the
// window is sometimes answered well after ours, and the window is then brought back.
constexpr qint64 kStayMs = 2000;

std::uint64_t IdOf(QWidget* pWindow)
{
    return static_cast<std::uint64_t>(pWindow->winId());
}

} // namespace

CWindowPlacer::CWindowPlacer(QWidget* pWindow, IWindowRects* pRects) : m_pWindow(pWindow), m_pRects(pRects)
{
    m_timer.setInterval(kTickMs);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Tick(); });
}

void CWindowPlacer::Place(const CRect& rc)
{
    m_target = rc;
    m_nAsks = 0;
    m_nStillTicks = 0;
    m_landedAt = -1;
    m_last = WindowRects();
    m_clock.start();
    m_timer.start();
    Tick();
}

void CWindowPlacer::PlaceLater(QWidget* pWindow, IWindowRects* pRects, const CRect& rc)
{
    auto* pPlacer = new CWindowPlacer(pWindow, pRects);
    pPlacer->setParent(pWindow);
    pPlacer->m_bDeleteWhenDone = true;
    pPlacer->Place(rc);
}

void CWindowPlacer::Stop()
{
    m_timer.stop();
    if (onPlaced)
        onPlaced();
    if (m_bDeleteWhenDone)
        deleteLater();
}

namespace {

// The frame's width on each side; negative somewhere while a window manager is still building it.
CRect Extents(const WindowRects& rects)
{
    return CRect(rects.client.left - rects.outer.left, rects.client.top - rects.outer.top,
                 rects.outer.right - rects.client.right, rects.outer.bottom - rects.client.bottom);
}

bool operator==(const WindowRects& a, const WindowRects& b)
{
    return a.outer == b.outer && a.client == b.client && a.bManaged == b.bManaged;
}

} // namespace

void CWindowPlacer::Tick()
{
    if (!m_timer.isActive())
        return;
    if (!m_pWindow || !m_pRects || m_target.IsRectEmpty() || m_clock.elapsed() > kGiveUpMs) {
        Stop();
        return;
    }
    WindowRects rects;
    if (!m_pWindow->isVisible() || !m_pRects->GetRects(IdOf(m_pWindow), rects))
        return; // not on the screen yet
    if (m_bAnySize)
        m_pRects->AllowEverySize(IdOf(m_pWindow));
    const CRect extents = Extents(rects);
    // Until the window manager has framed the window its frame is unknown; one that never does
    // (there may be none) is waited for only so long.
    if (!rects.bManaged && m_clock.elapsed() < kManageWaitMs)
        return;
    if (extents.left < 0 || extents.top < 0 || extents.right < 0 || extents.bottom < 0)
        return;
    // Acted on only once the rectangles hold still: a window manager moves and frames in steps.
    if (!(rects == m_last)) {
        m_last = rects;
        m_nStillTicks = 0;
        return;
    }
    if (++m_nStillTicks < kStillTicks)
        return;
    if (rects.outer == m_target) {
        // Landed; stopped only once it stays, since a request the toolkit made before ours may
        // still be answered after it.
        if (m_landedAt < 0)
            m_landedAt = m_clock.elapsed();
        if (m_clock.elapsed() - m_landedAt >= kStayMs)
            Stop();
        return;
    }
    m_landedAt = -1;
    if (m_nAsks > 0 && rects.outer == m_outerAtAsk && m_clock.elapsed() - m_askedAt < kAnswerWaitMs)
        return; // the last request is not answered yet
    if (m_nAsks >= kMaxAsks) {
        Stop();
        return;
    }
    CRect ask(m_target.left + extents.left, m_target.top + extents.top, m_target.right - extents.right,
              m_target.bottom - extents.bottom);
    if (m_nAsks > 0 && extents == m_extentsAtAsk && rects.outer != m_outerAtAsk) {
        // Answered, with the same frame, but not where asked: the window manager read the
        // position its own way (a frame's corner for the window's). The same request, moved by
        // how far it missed.
        ask = CRect(m_asked.left + (m_target.left - rects.outer.left), m_asked.top + (m_target.top - rects.outer.top),
                    m_asked.right + (m_target.right - rects.outer.right),
                    m_asked.bottom + (m_target.bottom - rects.outer.bottom));
    }
    if (ask.IsRectEmpty()) {
        Stop();
        return;
    }
    m_asked = ask;
    m_outerAtAsk = rects.outer;
    m_extentsAtAsk = extents;
    m_askedAt = m_clock.elapsed();
    ++m_nAsks;
    m_pRects->RequestClientRect(IdOf(m_pWindow), ask);
}

CHiddenInPlace::CHiddenInPlace(QWidget* pWindow, IWindowRects* pRects) : m_pWindow(pWindow), m_pRects(pRects)
{
    if (!m_pWindow)
        return;
    if (m_pRects && m_pWindow->isVisible())
        m_bKnown = m_pRects->GetRects(IdOf(m_pWindow), m_rects);
    m_pWindow->hide();
}

CHiddenInPlace::~CHiddenInPlace()
{
    if (!m_pWindow)
        return;
    m_pWindow->show();
    if (m_bKnown)
        CWindowPlacer::PlaceLater(m_pWindow, m_pRects, m_rects.outer);
}
