// Stepping and automatic capture. A snap grabs the region and pastes it at the current grid
// position; a step is a snap and one drag on; automatic capture repeats steps on the main
// window's one-shot timer, waiting `delay` between a drag and the next grab so that the map
// program can redraw, until the last tile has been grabbed or the user stops it.
#include "capture/tilmakdoc.h"
#include "core/tilmakappcore.h"
#include "platform/mainwindowtimer.h"

void CTilmakDoc::StartAutoCapture()
{
    if (m_nAutoState == AutoCaptureState::Running)
        return;
    m_nAutoState = AutoCaptureState::Running;
    Step();
}

void CTilmakDoc::StopAutoCapture()
{
    // A tick already armed still comes, and its step runs without arming another.
    m_nAutoState = AutoCaptureState::Stopped;
}

void CTilmakDoc::Step()
{
    Snap();
    Move(m_nDirection);
}

void CTilmakDoc::Snap()
{
    if (m_nMode != CaptureMode::Capturing)
        return;
    IPointer* pPointer = m_platform.pPointer;
    if (pPointer)
        pPointer->ShowPointer(false);
    std::unique_ptr<CScreenBitmap> bitmap = GrabScreen(m_rcRegion);
    if (pPointer)
        pPointer->ShowPointer(true);
    PasteTile(bitmap.get());
}

void CTilmakDoc::Move(int nDirection)
{
    // While automatic capture runs, another direction only steers the drags to come.
    if (m_nAutoState == AutoCaptureState::Running && nDirection != m_nDirection) {
        m_nDirection = nDirection;
        return;
    }
    if (!DragMap(nDirection) || m_nAutoState != AutoCaptureState::Running)
        return;
    CTilmakAppCore* pApp = GetApp();
    IMainWindowTimer* pTimer = pApp ? pApp->GetMainWindowTimer() : nullptr;
    if (pTimer)
        pTimer->SetTimer(kAutoCaptureTimerId, GetAutoCaptureInterval());
}

unsigned CTilmakDoc::GetAutoCaptureInterval() const
{
    const CTilmakAppCore* pApp = GetApp();
    const float delay = pApp ? pApp->delay : 1.0f;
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
