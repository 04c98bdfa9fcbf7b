// A server without XTEST and MIT-SHM (Xvfb -extension XTEST -extension MIT-SHM): the program is
// told that drags cannot work, and why; grabs go through XGetImage (the grab tests run here too).
#include <gtest/gtest.h>

#include "platform/x11/x11connection.h"
#include "platform/x11/x11screen.h"

TEST(X11Bare, MissingXTestIsReportedAndSharedMemoryIsNotUsed)
{
    X11Diagnosis diag;
    EXPECT_FALSE(CX11Connection::Open(true, &diag));
    EXPECT_EQ(diag.problem, X11Problem::NoXTest);
    const std::string text = GetX11ProblemText(diag);
    EXPECT_NE(text.find("XTEST"), std::string::npos) << text;
    EXPECT_NE(text.find(diag.displayName), std::string::npos) << text;

    // The hotkeys and the grab need no XTest.
    auto connection = CX11Connection::Open(false, &diag);
    ASSERT_TRUE(connection);
    EXPECT_EQ(diag.problem, X11Problem::Ok);
    EXPECT_FALSE(connection->HasXTest());
    EXPECT_FALSE(connection->HasShm());
    CX11Screen screen(connection);
    EXPECT_FALSE(screen.IsUsingShm());
    EXPECT_TRUE(screen.Grab(CRect(0, 0, 10, 10)));
}
