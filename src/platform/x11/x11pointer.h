// CX11Pointer: drags another program's map with synthetic pointer events through XTest. The
// events go to the server at once and in the order they are made, at screen pixels, exactly as if
// the user moved the mouse and pressed its left button; the map program sees an ordinary drag.
#pragma once

#include <memory>

#include "platform/pointer.h"

class CX11Connection;

class CX11Pointer : public IPointer {
public:
    // The connection must have XTest (CX11Connection::Open with bNeedXTest).
    explicit CX11Pointer(std::shared_ptr<CX11Connection> connection);

    void MoveTo(int x, int y) override;
    void LeftButtonDown() override;
    void LeftButtonUp() override;
    // A grab from the X server never contains the pointer: nothing to hide.
    void ShowPointer(bool) override {}
    void Flush() override;

private:
    // The physical button that acts as the left one now (a left-handed mapping swaps them).
    unsigned LeftButton() const;

    std::shared_ptr<CX11Connection> m_connection;
    unsigned m_pressedButton = 0; // the button pressed by LeftButtonDown, released by LeftButtonUp
};
