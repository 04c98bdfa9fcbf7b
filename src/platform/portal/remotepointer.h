// CRemotePointer: drags another program's map through a remote-desktop session (IRemoteInput),
// at screen pixels of the shared stream. As with the other pointers, each side of the press and
// the release waits until the session has taken the events and then a moment more, so that the
// map program never folds the move to the press point and the dragging move into one and has
// drawn its moved picture before the button goes up (that pause is part of a hold asked for with
// SetReleaseHold). The release tells the stream's frames that
// input was made, so the next grab waits for a picture from after it.
#pragma once

#include <chrono>
#include <memory>

#include "platform/pointer.h"
#include "platform/releasehold.h"

class CPipeWireFrames;
class IRemoteInput;

class CRemotePointer : public IPointer {
public:
    static constexpr std::chrono::milliseconds kDefaultSettle{50};
    // How long a grab after a drag waits for a frame from after it.
    static constexpr std::chrono::milliseconds kFrameWait{500};
    // How long after the session's start its pointer device is surely there, and how long its
    // first event may take to arrive.
    static constexpr std::chrono::milliseconds kDeviceReady{1000};
    static constexpr std::chrono::milliseconds kDeviceWait{200};

    // Neither is owned; frames may be null (then grabs are not told of drags). Made when the
    // session has started. scaleX, scaleY: stream coordinates per screen pixel, where the stream's
    // frames have more pixels than its coordinates (a scaled monitor); positions are screen
    // pixels, the pixels a grab copies.
    CRemotePointer(IRemoteInput* pInput, std::shared_ptr<CPipeWireFrames> frames,
                   std::chrono::milliseconds settle = kDefaultSettle, double scaleX = 1.0, double scaleY = 1.0);

    void MoveTo(int x, int y) override;
    void LeftButtonDown() override;
    void LeftButtonUp() override;
    // The stream leaves the pointer out of its pictures.
    void ShowPointer(bool) override {}
    void SetReleaseHold(std::chrono::milliseconds hold) override { m_hold.Set(hold); }

private:
    void Settle() const;

    IRemoteInput* m_pInput;
    std::shared_ptr<CPipeWireFrames> m_frames;
    std::chrono::milliseconds m_settle;
    double m_scaleX;
    double m_scaleY;
    std::chrono::steady_clock::time_point m_created;
    bool m_bPrimed = false;
    CReleaseHold m_hold;
};
