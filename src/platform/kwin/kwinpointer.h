// CKWinPointer: drags another program's map on KWin through its fake input: KWin takes our
// motions and button presses as the seat's pointer and hands them to the window underneath as if
// the user moved the mouse. As on the other compositors, each side of the press waits until KWin
// has taken the events and then a moment more, so that the map program never folds the move to
// the press point and the dragging move into one; and so does the release, since Wayland programs
// commonly move their picture only when they next draw, while the button is still held (that pause
// is part of a hold asked for with SetReleaseHold). Points
// are pixels of the first output, wherever it stands among the others.
#pragma once

#include <chrono>
#include <memory>

#include "platform/pointer.h"
#include "platform/releasehold.h"

class CKWinFakeInput;

class CKWinPointer : public IPointer {
public:
    static constexpr std::chrono::milliseconds kDefaultSettle{50};

    explicit CKWinPointer(std::shared_ptr<CKWinFakeInput> input, std::chrono::milliseconds settle = kDefaultSettle);

    void MoveTo(int x, int y) override;
    void LeftButtonDown() override;
    void LeftButtonUp() override;
    // ScreenShot2 grabs leave the pointer out by request: nothing to hide.
    void ShowPointer(bool) override {}
    void Flush() override;
    void SetReleaseHold(std::chrono::milliseconds hold) override { m_hold.Set(hold); }

private:
    void Settle();

    std::shared_ptr<CKWinFakeInput> m_input;
    std::chrono::milliseconds m_settle;
    CReleaseHold m_hold;
};
