// CPipeWireFrames: the pictures of a screen-cast stream, taken with libpipewire on a thread of its
// own. It asks for 32-bit BGRx (or BGRA) frames in shared memory, keeps the newest complete frame
// (a buffer held back from the stream until a newer one arrives) and copies rectangles out of it.
// Frames come only when the screen changes; after the program's own input (a drag) the next grab
// waits a while for a frame that arrived after it, so that a picture from before the drag is never
// taken for one after it. The desktop pauses the stream now and then (a new agreement on the format,
// its buffers replaced): the newest frame is kept through it, as the screen has not changed.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/screen.h"

class CPipeWireFrames {
public:
    // fd: a connection to the PipeWire remote that carries the stream (taken over, closed on
    // failure as well), or -1 for the session's own PipeWire daemon; node: the stream's node. Null with the reason
    // (untranslated, technical) when the stream cannot be set up.
    static std::unique_ptr<CPipeWireFrames> Open(int fd, std::uint32_t node, std::string* pError);
    ~CPipeWireFrames();
    CPipeWireFrames(const CPipeWireFrames&) = delete;
    CPipeWireFrames& operator=(const CPipeWireFrames&) = delete;

    // Waits until a frame is held, at most `timeout`; false when none came (or the stream ended).
    bool WaitForFirstFrame(std::chrono::milliseconds timeout);
    // The held frame's size in pixels; 0 x 0 before the first.
    ScreenSize GetFrameSize() const;
    // Notes that input was just sent: the next Copy waits up to `wait` for a frame that arrived
    // after this moment, and takes the newest one it has when none comes.
    void NoteInput(std::chrono::milliseconds wait);
    // A copy of rc of the newest frame, clipped to it; null when rc is empty there, no frame is
    // held, the stream has ended, it pauses for more than two seconds, or memory is short.
    std::unique_ptr<CScreenBitmap> Copy(const CRect& rc);
    // Why the stream stopped (the desktop ended the sharing: the stream failed or its source node
    // went away; PipeWire went away); empty while it runs, also while it pauses.
    std::string GetStreamError() const;
    // Frames taken so far (complete ones only).
    std::uint64_t GetFrameCount() const;

    struct Impl;

private:
    explicit CPipeWireFrames(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};
