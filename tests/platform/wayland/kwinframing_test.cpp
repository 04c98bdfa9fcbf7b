// The program's framing window on headless KWin, as a native Wayland client of the session that
// KWin trusts: the picture through ScreenShot2, the drag through KWin's fake input, and the Enter
// that takes the region typed through it too, so it reaches the picker only if KWin gave it the
// keyboard.
#include <gtest/gtest.h>

#include <QApplication>

#include "framingtesting.h"
#include "kwintesting.h"
#include "platform/kwin/kwinpointer.h"

TEST(KWinFraming, TheRegionDraggedOnThePictureOfTheScreenIsTheRegion)
{
    std::shared_ptr<CKWinFakeInput> input = kwintest::FakeInput();
    ASSERT_TRUE(input);
    CKWinScreen screen(input->GetConnection());
    CKWinPointer pointer(input);
    framingtest::ExpectTheDraggedRegionIsTheRegion({
        .screen = screen,
        .pointer = pointer,
        .imvOptions = {"-f"},
        .enter = [&](CRegionPicker*) { kwintest::Type(*input, {}, KEY_ENTER); },
        .shot = desktoptest::TempPath("framing.png"),
    });
}
