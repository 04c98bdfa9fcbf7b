// The drag the capture makes, as the desktop tests make it with a backend's pointer: press at one
// point, move to the other, release, and the pointer out of the way at the screen's corner.
#pragma once

#include "platform/pointer.h"

namespace desktoptest {

void Drag(IPointer& pointer, int x0, int y0, int x1, int y1);

} // namespace desktoptest
