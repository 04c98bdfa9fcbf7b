// CX11Pointer: drags another program's map with synthetic pointer events through XTest. The
// events go to the server at once and in the order they are made, at screen pixels, exactly as if
// the user moved the mouse and pressed its left button; the map program sees an ordinary drag.
//
// Around the press the pointer waits a moment (a few hundredths of a second). Programs commonly
// squeeze the pointer motions waiting in their queue into the last one, and some reach past a
// button press to do it: if the move to the press point and the dragging move after the press
// are read together, the drag is lost. Users never move that fast; the pause makes sure each side
// of the press is seen on its own, as with a hand on the mouse. With SetMovePause the same pause
// follows each move while the button is down: a browser hands a page its motions once a frame,
// and a page that moves its map on the next frame drops a motion whose release came before that
// frame (feh, on the other hand, pans a short drag wrongly with it, so it is off until a capture
// has seen a drag missed). A capture shortens the pause to what the map program is seen to need
// (SetPressPause). With SetReleaseHold the release waits until the button has been held still that
// long after the drag's last move, the moves having reached the server first.
//
// The move to the press point reaches the map program as a motion of its own: programs that pan
// by the distance since the last motion they saw (imv, for one) need it, or they pan from where
// the pointer was parked. feh, on the other hand, folds every motion waiting in its queue into the
// one it handles, past button events, so when it falls far behind (a loaded desktop) and reads
// the move to the press point with the drag's own moves, it loses the drag; the capture's step
// check sees the map still where it was and drags again.
//
// The press waits while a modifier key (Shift, Ctrl, Alt, ...) is held, up to kModifierWait: a
// hotkey's modifiers are still down when it asks for a drag, and a map program takes a press with
// one of them for something else than a pan.
#pragma once

#include <chrono>
#include <memory>

#include "platform/pointer.h"
#include "platform/releasehold.h"

class CX11Connection;

class CX11Pointer : public IPointer {
public:
    static constexpr std::chrono::milliseconds kDefaultSettle{25};
    static constexpr std::chrono::milliseconds kModifierWait{3000};

    // The connection must have XTest (CX11Connection::Open with bNeedXTest). settle: the pause
    // before and after a button press.
    explicit CX11Pointer(std::shared_ptr<CX11Connection> connection, std::chrono::milliseconds settle = kDefaultSettle);

    void MoveTo(int x, int y) override;
    void LeftButtonDown() override;
    void LeftButtonUp() override;
    // A grab from the X server never contains the pointer: nothing to hide.
    void ShowPointer(bool) override {}
    void Flush() override;
    void SetPressPause(std::chrono::milliseconds pause) override { m_settle = pause; }
    void SetMovePause(bool bPause) override { m_bMovePause = bPause; }
    void SetReleaseHold(std::chrono::milliseconds hold) override { m_hold.Set(hold); }

private:
    // The physical button that acts as the left one now (a left-handed mapping swaps them).
    unsigned LeftButton() const;
    // Whether any key bound to a modifier is down now, on any keyboard.
    bool ModifierKeyHeld() const;
    // Waits until the server has handled our events, then lets the receiving program catch up.
    void Settle() const;

    std::shared_ptr<CX11Connection> m_connection;
    std::chrono::milliseconds m_settle;
    unsigned m_pressedButton = 0; // the button pressed by LeftButtonDown, released by LeftButtonUp
    bool m_bMovePause = false;
    CReleaseHold m_hold;
};
