// Screen grabs on a real X server: windows of known pixels come back exactly, through shared
// memory and through XGetImage, on 24-, 16- and 8-bit deep servers and on one without MIT-SHM
// (the same tests run on each; CTest starts the servers). Rectangles are clipped at the screen's edges.
#include <gtest/gtest.h>

#include "platform/x11/x11connection.h"
#include "platform/x11/x11screen.h"
#include "x11testing.h"

using x11test::Client;
using x11test::PatternWindow;

namespace {

std::uint32_t BitmapPixel(const CScreenBitmap& bitmap, std::int64_t x, std::int64_t y)
{
    const std::uint8_t* p = bitmap.GetBits() + static_cast<std::size_t>(y) * bitmap.GetStride() + x * 4;
    return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

// Counts the pixels of bitmap (showing the screen from (left, top)) that differ from the window
// where they overlap it.
std::int64_t Mismatches(const CScreenBitmap& bitmap, int left, int top, const PatternWindow& window)
{
    std::int64_t wrong = 0;
    for (std::int64_t y = 0; y < bitmap.GetHeight(); ++y)
        for (std::int64_t x = 0; x < bitmap.GetWidth(); ++x) {
            const std::int64_t i = left + x - window.x, j = top + y - window.y;
            if (i >= 0 && j >= 0 && i < window.w && j < window.h)
                wrong += BitmapPixel(bitmap, x, y) != window.At(static_cast<int>(i), static_cast<int>(j));
        }
    return wrong;
}

struct Method {
    const char* name;
    CX11Screen::Method method;
};

const Method kMethods[] = {{"shared memory where the server has it", CX11Screen::Method::Auto},
                           {"XGetImage", CX11Screen::Method::GetImage}};

std::shared_ptr<CX11Connection> Connect()
{
    X11Diagnosis diag;
    auto connection = CX11Connection::Open(false, &diag);
    EXPECT_TRUE(connection) << GetX11ProblemText(diag);
    return connection;
}

} // namespace

TEST(X11Grab, WindowOfKnownPixelsComesBackExactly)
{
    Client client;
    PatternWindow window(client, 200, 150, 67, 45, 1); // odd sizes: no row happens to be aligned
    auto connection = Connect();
    ASSERT_TRUE(connection);
    for (const Method& m : kMethods) {
        SCOPED_TRACE(m.name);
        CX11Screen screen(connection, m.method);
        ASSERT_TRUE(screen.IsLayoutSupported());
        EXPECT_EQ(screen.IsUsingShm(), m.method == CX11Screen::Method::Auto && connection->HasShm());

        // The window, part of it (the grab starts inside it), and the window with its surroundings.
        for (const CRect& rc : {CRect(200, 150, 267, 195), CRect(231, 163, 250, 190), CRect(190, 140, 280, 200)}) {
            auto bitmap = screen.Grab(rc);
            ASSERT_TRUE(bitmap);
            ASSERT_EQ(bitmap->GetWidth(), rc.Width());
            ASSERT_EQ(bitmap->GetHeight(), rc.Height());
            ASSERT_GE(bitmap->GetStride(), std::size_t(rc.Width()) * 4);
            EXPECT_EQ(Mismatches(*bitmap, rc.left, rc.top, window), 0) << "at " << rc.left << "," << rc.top;
        }
        // Shared memory stayed in use: no grab fell back without saying so.
        EXPECT_EQ(screen.IsUsingShm(), m.method == CX11Screen::Method::Auto && connection->HasShm());

        // On a screen with a colour map, a program changing its colours changes what is grabbed.
        if (window.Recolour()) {
            auto bitmap = screen.Grab(CRect(200, 150, 267, 195));
            ASSERT_TRUE(bitmap);
            EXPECT_EQ(Mismatches(*bitmap, 200, 150, window), 0) << "after the colours changed";
        }
    }
}

TEST(X11Grab, RectanglesAreClippedAtTheScreenEdges)
{
    Client client;
    const int W = client.Width(), H = client.Height();
    PatternWindow topLeft(client, 0, 0, 40, 30, 2);
    PatternWindow bottomRight(client, W - 40, H - 30, 40, 30, 3);
    auto connection = Connect();
    ASSERT_TRUE(connection);

    struct Case {
        CRect rc;
        CRect expected; // empty: no bitmap
    };
    const Case cases[] = {
        {CRect(-10, -5, 30, 25), CRect(0, 0, 30, 25)},
        {CRect(-100, -100, 20, 10), CRect(0, 0, 20, 10)},
        {CRect(W - 30, H - 20, W + 15, H + 10), CRect(W - 30, H - 20, W, H)},
        {CRect(-5, H - 10, 35, H + 500), CRect(0, H - 10, 35, H)},
        {CRect(0, 0, W, H), CRect(0, 0, W, H)},
        {CRect(-20, -20, -1, -1), CRect()}, // wholly left of and above the screen
        {CRect(W, H, W + 10, H + 10), CRect()},
        {CRect(W + 5, 0, W + 50, 40), CRect()},
        {CRect(10, 10, 10, 50), CRect()}, // empty before clipping
        {CRect(10, 50, 20, 40), CRect()},
    };
    for (const Method& m : kMethods) {
        SCOPED_TRACE(m.name);
        CX11Screen screen(connection, m.method);
        const ScreenSize size = screen.GetScreenSize();
        EXPECT_EQ(size.cx, W);
        EXPECT_EQ(size.cy, H);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.rc.left << "," << c.rc.top << "," << c.rc.right << "," << c.rc.bottom);
            auto bitmap = screen.Grab(c.rc);
            if (c.expected.IsRectEmpty()) {
                EXPECT_FALSE(bitmap);
                continue;
            }
            ASSERT_TRUE(bitmap);
            EXPECT_EQ(bitmap->GetWidth(), c.expected.Width());
            EXPECT_EQ(bitmap->GetHeight(), c.expected.Height());
            EXPECT_EQ(Mismatches(*bitmap, c.expected.left, c.expected.top, topLeft), 0);
            EXPECT_EQ(Mismatches(*bitmap, c.expected.left, c.expected.top, bottomRight), 0);
        }
    }
}

TEST(X11Grab, BitmapsStayIntactWhileLaterGrabsAreMade)
{
    // On the fast path a bitmap is the shared segment itself: a grab made while an earlier
    // bitmap is still held must not write into it, and size changes must not disturb either.
    Client client;
    PatternWindow a(client, 100, 100, 50, 40, 4);
    PatternWindow b(client, 300, 100, 50, 40, 5);
    auto connection = Connect();
    ASSERT_TRUE(connection);
    for (const Method& m : kMethods) {
        SCOPED_TRACE(m.name);
        CX11Screen screen(connection, m.method);
        auto first = screen.Grab(CRect(100, 100, 150, 140));
        auto second = screen.Grab(CRect(300, 100, 350, 140));
        ASSERT_TRUE(first && second);
        EXPECT_EQ(Mismatches(*first, 100, 100, a), 0);
        EXPECT_EQ(Mismatches(*second, 300, 100, b), 0);
        second.reset();
        // Released, then other sizes: a one-pixel grab (as the mosaic's seed), back to the first size.
        auto pixel = screen.Grab(CRect(310, 110, 311, 111));
        ASSERT_TRUE(pixel);
        EXPECT_EQ(BitmapPixel(*pixel, 0, 0), b.At(10, 10));
        auto third = screen.Grab(CRect(300, 100, 350, 140));
        ASSERT_TRUE(third);
        EXPECT_EQ(Mismatches(*third, 300, 100, b), 0);
        EXPECT_EQ(Mismatches(*first, 100, 100, a), 0);
        // A bitmap outlives the screen object that made it.
        CX11Screen* pScreen = new CX11Screen(connection, m.method);
        auto late = pScreen->Grab(CRect(100, 100, 150, 140));
        delete pScreen;
        ASSERT_TRUE(late);
        EXPECT_EQ(Mismatches(*late, 100, 100, a), 0);
    }
}

TEST(X11Grab, ClippingFollowsTheScreenWhenItsSizeChanges)
{
    // The screen shrinks and grows back while the program runs (a monitor unplugged, a new
    // resolution): grabs are clipped to the size of the moment, not the size at start.
    Client client;
    const int W = client.Width(), H = client.Height();
    ASSERT_GT(W, 1024);
    ASSERT_GT(H, 768);
    auto connection = Connect();
    ASSERT_TRUE(connection);
    CX11Screen screen(connection);
    ASSERT_TRUE(screen.Grab(CRect(0, 0, 10, 10)));
    const std::string size = std::to_string(W) + "x" + std::to_string(H);
    struct Restore {
        std::string size;
        ~Restore() { x11test::Run({"xrandr", "--fb", size, "--output", "screen", "--mode", size}); }
    } restore{size};

    ASSERT_EQ(x11test::Run({"xrandr", "--output", "screen", "--off", "--fb", "1024x768"}), 0);
    // No waiting: the grab itself learns of the change.
    auto bitmap = screen.Grab(CRect(1000, 700, 1100, 800));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->GetWidth(), 24);
    EXPECT_EQ(bitmap->GetHeight(), 68);
    EXPECT_FALSE(screen.Grab(CRect(1100, 100, 1200, 200)));
    EXPECT_EQ(screen.GetScreenSize().cx, 1024);

    ASSERT_EQ(x11test::Run({"xrandr", "--fb", size, "--output", "screen", "--mode", size}), 0);
    bitmap = screen.Grab(CRect(1000, 700, 1100, 800));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->GetWidth(), 100);
    EXPECT_EQ(bitmap->GetHeight(), 100);
}
