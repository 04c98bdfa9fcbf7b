// ICaptureTarget: what the application's message filter needs of the capture document. The
// document implements it; hotkeys and the automatic-capture timer reach it only through here,
// which keeps the settings layer free of the capture engine.
#pragma once

#include "capture/dragdirection.h"

class ICaptureTarget {
public:
    virtual ~ICaptureTarget() = default;

    // The document's capture mode m_nMode: 0 idle, 1 capturing (start page), 2 measuring the
    // width, 3 measuring the height. Hotkeys and timer ticks act only when it is not 0.
    virtual int GetCaptureMode() const = 0;

    virtual void StartAutoCapture() = 0;
    virtual void StopAutoCapture() = 0;
    // Snap, then Move in the current direction.
    virtual void Step() = 0;
    // Grab the region and paste it, without dragging.
    virtual void Snap() = 0;
    // Drag in direction nDirection (the filter turns a direction hotkey into one).
    virtual void Move(DragDirection nDirection) = 0;
    // A tick of the measuring timer: after a measuring drag, the grabs that find how far the map
    // really moved.
    virtual void OnMeasureTick() {}
};

// Whoever knows the main frame's active document: the application.
class IActiveCaptureTarget {
public:
    virtual ~IActiveCaptureTarget() = default;
    // The active document, or null.
    virtual ICaptureTarget* GetActiveDoc() const = 0;
};

// The automatic-capture timer, armed by the document after each drag while automatic capture
// runs; its ticks come back through the application's message filter.
constexpr int kAutoCaptureTimerId = 3482;
// The measuring timer, armed by the document after each measuring drag until the map has settled.
constexpr int kMeasureTimerId = 3483;
