// KWin with its output scaled to 200 % (a second headless session): ScreenShot2 gives twice the
// pixels of the area asked for, which the capture must never paste as if they were the area's.
// Grabs are refused, and the program says so and what to do instead of capturing wrongly.
#include <gtest/gtest.h>

#include "kwintesting.h"

TEST(KWinScaled, GrabsAreRefusedAndTheProgramSaysToSetTheScaleTo100Percent)
{
    std::shared_ptr<CKWinFakeInput> input = kwintest::FakeInput();
    ASSERT_TRUE(input);
    CKWinScreen screen(input->GetConnection());
    for (const CRect& rc : {CRect(0, 0, 1, 1), CRect(100, 50, 740, 530)}) {
        KWinGrabError error = KWinGrabError::None;
        std::string detail;
        EXPECT_FALSE(screen.Grab(rc, &error, &detail)) << rc.Width();
        EXPECT_EQ(error, KWinGrabError::WrongPicture) << detail;
    }

    kwintest::CProgram program;
    ASSERT_TRUE(program.Start(TILMAK_EXE, "kwin"));
    program.ExpectMessageAndEnd(*input, "缩放设为 100%");
}
