#include "drag.h"

namespace desktoptest {

void Drag(IPointer& pointer, int x0, int y0, int x1, int y1)
{
    pointer.MoveTo(x0, y0);
    pointer.LeftButtonDown();
    pointer.MoveTo(x1, y1);
    pointer.LeftButtonUp();
    pointer.MoveTo(0, 0);
    pointer.Flush();
}

} // namespace desktoptest
