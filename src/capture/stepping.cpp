// Stepping and automatic capture. A snap grabs the region and pastes it at the current grid
// position; a step is a snap and one drag on; automatic capture repeats steps on the main
// window's one-shot timer, waiting `delay` between a drag and the next grab so that the map
// program can redraw, until the last tile has been grabbed or the user stops it.
//
// With settling on, `delay` is only the least wait: the region is then grabbed every
// kSettleIntervalMs until it has looked the same for a quiet period and its overlap with the tile
// before agrees (or it has looked the same for longer still), at most kSettleCapMs.
#include <new>
#include <utility>

#include "capture/tilmakdoc.h"
#include "platform/mainwindowtimer.h"

void CTilmakDoc::StartAutoCapture()
{
    if (m_nAutoState == AutoCaptureState::Running)
        return;
    m_nAutoState = AutoCaptureState::Running;
    m_autoStartMs = Now();
    m_nAutoStartTiles = static_cast<int>(m_report.GetTiles().size());
    Notify(CaptureEvent::AutoStarted);
    Step();
}

void CTilmakDoc::StopAutoCapture()
{
    // A tick already armed still comes, and its step runs without arming another.
    const bool wasRunning = IsAutoCapturing();
    m_nAutoState = AutoCaptureState::Stopped;
    FinishPaste(); // the mosaic holds every tile the report names
    if (wasRunning)
        Notify(CaptureEvent::AutoStopped);
}

void CTilmakDoc::Step()
{
    try {
        StepOnce();
    } catch (const std::bad_alloc&) {
        LoseTile(); // no memory for the grab: the mosaic stays as it is
    }
}

void CTilmakDoc::StepOnce()
{
    m_bTileLost = false;
    // Waiting for the map is for the automatic capture; a step by hand grabs at once, as the user
    // has waited already.
    if (m_nMode == CaptureMode::Capturing && m_nAutoState == AutoCaptureState::Running && m_check.dragPending &&
        IsSettling()) {
        const std::uint64_t tick = Now();
        if (!Settle()) {
            // Grabs at a steady pace: the grab and its comparison take part of the interval.
            const std::uint64_t spent = Now() - tick;
            ArmAutoCaptureTimer(spent < kSettleIntervalMs ? static_cast<unsigned>(kSettleIntervalMs - spent) : 0);
            return;
        }
        CheckAndPaste(std::move(m_check.latest));
    } else if (m_nMode == CaptureMode::Capturing) {
        CheckAndPaste(GrabRegion()); // kept for recovery by the drag that follows
    }
    // A tile that could not be pasted here and now is grabbed again where it is by the next step.
    if (std::exchange(m_bTileLost, false))
        return;
    Move(m_nDirection);
}

void CTilmakDoc::Snap()
{
    if (m_nMode != CaptureMode::Capturing)
        return;
    try {
        CheckAndPaste(GrabRegion());
    } catch (const std::bad_alloc&) {
        LoseTile();
        return;
    }
    // No drag follows a snap: a crash before the next one must not lose its tile.
    KeepForRecovery();
}

std::unique_ptr<CScreenBitmap> CTilmakDoc::GrabRegion()
{
    IPointer* pPointer = m_platform.pPointer;
    if (pPointer)
        pPointer->ShowPointer(false);
    std::unique_ptr<CScreenBitmap> bitmap = GrabScreen(m_rcRegion);
    if (pPointer)
        pPointer->ShowPointer(true);
    return bitmap;
}

void CTilmakDoc::Move(int nDirection)
{
    // While automatic capture runs, another direction only steers the drags to come.
    if (m_nAutoState == AutoCaptureState::Running && nDirection != m_nDirection) {
        m_nDirection = nDirection;
        return;
    }
    const int more = DragMap(nDirection);
    KeepForRecovery(); // where the walk now stands
    if (!more || m_nAutoState != AutoCaptureState::Running)
        return;
    ArmAutoCaptureTimer(GetAutoCaptureInterval());
}

void CTilmakDoc::ArmAutoCaptureTimer(unsigned ms)
{
    if (!m_platform.pClock)
        m_check.countedTime += ms;
    if (IMainWindowTimer* pTimer = m_platform.pTimer)
        pTimer->SetTimer(kAutoCaptureTimerId, ms);
}

unsigned CTilmakDoc::GetAutoCaptureInterval() const
{
    const float delay = m_settings.delay;
    // The product in single precision, as the setting is kept, then cut to whole milliseconds.
    // A negative, absurdly large or unreadable delay would otherwise arm a negative interval or
    // one of years.
    const float ms = delay * 1000.0f;
    if (!(ms > 0.0f))
        return 0;
    if (ms >= static_cast<float>(kMaxAutoCaptureIntervalMs))
        return kMaxAutoCaptureIntervalMs;
    return static_cast<unsigned>(ms);
}
