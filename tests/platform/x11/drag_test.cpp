// Dragging a real map program: the capture document's DragMap sends its five pointer events
// through XTest into feh, which shows a generated picture at 100 % and pans it with the left
// button; grabs of its window then show the picture moved by exactly the distance of each drag.
#include <gtest/gtest.h>

#include <thread>

#include "capture/tilmakdoc.h"
#include "platform/x11/x11connection.h"
#include "platform/x11/x11pointer.h"
#include "platform/x11/x11screen.h"
#include "x11testing.h"

using x11test::CCoordinatePicture;
using x11test::Client;
using x11test::Feh;

namespace {

// feh's window: 800 x 600 at (100, 100) over a 3000 x 2000 picture, which it shows centred.
const CRect kWindow(100, 100, 900, 700);
constexpr int kPictureW = 3000, kPictureH = 2000;

struct Rig {
    Client client;
    CCoordinatePicture picture{kPictureW, kPictureH};
    std::shared_ptr<CX11Connection> connection;
    std::unique_ptr<CX11Screen> screen;
    std::unique_ptr<CX11Pointer> pointer;
    CTilmakDoc doc;

    Rig()
    {
        X11Diagnosis diag;
        connection = CX11Connection::Open(true, &diag);
        EXPECT_TRUE(connection) << GetX11ProblemText(diag);
        if (!connection)
            return;
        screen = std::make_unique<CX11Screen>(connection);
        pointer = std::make_unique<CX11Pointer>(connection);
        doc.SetPlatform(CapturePlatform{screen.get(), pointer.get(), nullptr});
        doc.SetRegion(kWindow);
    }

    // Where the picture stands in the window now: the picture position of the window's top-left
    // pixel, when every pixel of the window shows the picture from there; (-1, -1) otherwise.
    std::pair<std::int64_t, std::int64_t> Offset()
    {
        auto bitmap = screen->Grab(kWindow);
        if (!bitmap)
            return {-1, -1};
        auto pixel = [&](std::int64_t x, std::int64_t y) {
            const std::uint8_t* p = bitmap->GetBits() + static_cast<std::size_t>(y) * bitmap->GetStride() + x * 4;
            return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
        };
        const auto [ox, oy] = CCoordinatePicture::Decode(pixel(0, 0));
        for (std::int64_t y = 0; y < bitmap->GetHeight(); ++y)
            for (std::int64_t x = 0; x < bitmap->GetWidth(); ++x)
                if (pixel(x, y) != CCoordinatePicture::Encode(ox + x, oy + y))
                    return {-1, -1};
        return {ox, oy};
    }

    // Waits until feh has redrawn at the expected offset; the offset seen last otherwise.
    std::pair<std::int64_t, std::int64_t> WaitForOffset(std::int64_t x, std::int64_t y)
    {
        std::pair<std::int64_t, std::int64_t> seen;
        x11test::WaitFor([&] {
            seen = Offset();
            return seen == std::pair(x, y);
        });
        return seen;
    }

    // The pointer rests at the screen's corner with no button held.
    void ExpectPointerParked()
    {
        Window root = 0, child = 0;
        int rx = -1, ry = -1, wx = 0, wy = 0;
        unsigned mask = 0;
        XQueryPointer(client.d, client.Root(), &root, &child, &rx, &ry, &wx, &wy, &mask);
        EXPECT_EQ(rx, 0);
        EXPECT_EQ(ry, 0);
        EXPECT_EQ(mask & (Button1Mask | Button2Mask | Button3Mask), 0u);
    }
};

struct Drag {
    DragDirection code;
    int dx, dy; // how the picture's offset moves: one step (640 x 480) or a tenth (80 x 60)
};

// Around the picture and back, every direction by a step and by a tenth, staying inside the picture.
const Drag kDrags[] = {
    {DragDirection::Right, 640, 0}, {DragDirection::Right10, 80, 0}, {DragDirection::Down, 0, 480},
    {DragDirection::Down10, 0, 60}, {DragDirection::Left, -640, 0},  {DragDirection::Left10, -80, 0},
    {DragDirection::Up, 0, -480},   {DragDirection::Up10, 0, -60},
};

} // namespace

TEST(X11Drag, DragMapMovesFehsPictureByExactlyTheDistance)
{
    Rig rig;
    ASSERT_TRUE(rig.connection);
    Feh feh(rig.picture, int(kWindow.left), int(kWindow.top), int(kWindow.Width()), int(kWindow.Height()));
    std::int64_t x = (kPictureW - kWindow.Width()) / 2, y = (kPictureH - kWindow.Height()) / 2;
    ASSERT_EQ(rig.WaitForOffset(x, y), std::pair(x, y)) << "feh does not show the picture centred in its window";

    // Width measuring mode: every code drags, and the grid position is no concern here.
    rig.doc.BeginMeasuring(MapAxis::Width);
    for (const Drag& d : kDrags) {
        SCOPED_TRACE(testing::Message() << "direction " << static_cast<int>(d.code));
        ASSERT_TRUE(rig.doc.DragMap(d.code));
        x += d.dx;
        y += d.dy;
        EXPECT_EQ(rig.WaitForOffset(x, y), std::pair(x, y));
        rig.ExpectPointerParked();
    }
    EXPECT_TRUE(feh.IsRunning());
}

TEST(X11Drag, ALeftHandedPointerStillDragsWithTheLeftButton)
{
    // With the buttons swapped, the physical button that acts as the left one is pressed.
    Rig rig;
    ASSERT_TRUE(rig.connection);
    struct Restore {
        ~Restore() { x11test::Run({"xmodmap", "-e", "pointer = default"}); }
    } restore;
    ASSERT_EQ(x11test::Run({"xmodmap", "-e", "pointer = 3 2 1"}), 0);

    Feh feh(rig.picture, int(kWindow.left), int(kWindow.top), int(kWindow.Width()), int(kWindow.Height()));
    std::int64_t x = (kPictureW - kWindow.Width()) / 2, y = (kPictureH - kWindow.Height()) / 2;
    ASSERT_EQ(rig.WaitForOffset(x, y), std::pair(x, y));
    rig.doc.BeginMeasuring(MapAxis::Width);
    ASSERT_TRUE(rig.doc.DragMap(DragDirection::Right));
    EXPECT_EQ(rig.WaitForOffset(x + 640, y), std::pair(x + 640, y));
    rig.ExpectPointerParked();
}

TEST(X11Drag, ADragWaitsForTheHotkeysModifiersToBeLetGo)
{
    // A hotkey asks for the drag while its keys are still down; feh takes a press with Ctrl for
    // blurring and one with Shift or Alt for nothing, so the press must wait until they are up.
    Rig rig;
    ASSERT_TRUE(rig.connection);
    Feh feh(rig.picture, int(kWindow.left), int(kWindow.top), int(kWindow.Width()), int(kWindow.Height()));
    std::int64_t x = (kPictureW - kWindow.Width()) / 2, y = (kPictureH - kWindow.Height()) / 2;
    ASSERT_EQ(rig.WaitForOffset(x, y), std::pair(x, y));
    rig.doc.BeginMeasuring(MapAxis::Width);
    for (const char* keys : {"ctrl", "ctrl+shift", "alt"}) {
        SCOPED_TRACE(keys);
        ASSERT_EQ(x11test::Run({"xdotool", "keydown", keys}), 0);
        std::thread letGo([keys] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            x11test::Run({"xdotool", "keyup", keys});
        });
        EXPECT_TRUE(rig.doc.DragMap(DragDirection::Right10));
        letGo.join();
        x += 80;
        EXPECT_EQ(rig.WaitForOffset(x, y), std::pair(x, y));
        rig.ExpectPointerParked();
    }
}

// Off: hiding the move to the press point from the map program (the pointer grabbed for it) made
// feh follow these drags, but programs that pan by the distance since the last motion they saw
// (imv) then panned from the parked pointer, on every drag. A missed drag is seen and made again
// by the capture's step check; a way that serves both kinds of program would turn this on again.
TEST(X11Drag, DISABLED_FehTakesADragItReadsAllAtOnceAfterFallingBehind)
{
    // feh folds the motions waiting in its queue into one, past the press: a drag whose move to
    // the press point it reads together with the drag's own moves would be taken as a move before
    // the press, and lost. Frozen through the whole drag, as on a loaded desktop, feh must still
    // follow each one.
    Rig rig;
    ASSERT_TRUE(rig.connection);
    Feh feh(rig.picture, int(kWindow.left), int(kWindow.top), int(kWindow.Width()), int(kWindow.Height()));
    std::int64_t x = (kPictureW - kWindow.Width()) / 2, y = (kPictureH - kWindow.Height()) / 2;
    ASSERT_EQ(rig.WaitForOffset(x, y), std::pair(x, y));
    rig.doc.BeginMeasuring(MapAxis::Width);
    for (const Drag& d : {kDrags[0], kDrags[4], kDrags[2], kDrags[6]}) {
        SCOPED_TRACE(testing::Message() << "direction " << static_cast<int>(d.code));
        feh.Freeze(true);
        const bool more = rig.doc.DragMap(d.code);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        feh.Freeze(false);
        ASSERT_TRUE(more);
        x += d.dx;
        y += d.dy;
        EXPECT_EQ(rig.WaitForOffset(x, y), std::pair(x, y));
    }
}

TEST(X11Drag, AHeldReleaseComesOnceThePointerHasStoodStillForTheHold)
{
    // As the window under the drag sees it (the server's times of its events): the release comes
    // at the drag's end point no sooner than the hold after the drag's last move, with no move in
    // between; time the caller spends before the release counts toward the hold. A map that glides
    // reckons the drag's speed from those events.
    Client client;
    ASSERT_NE(client.d, nullptr);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.event_mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    const Window win = XCreateWindow(client.d, client.Root(), 100, 100, 600, 400, 0, CopyFromParent, InputOnly,
                                     CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
    XMapRaised(client.d, win);
    XSync(client.d, False);
    X11Diagnosis diag;
    auto connection = CX11Connection::Open(true, &diag);
    ASSERT_TRUE(connection) << GetX11ProblemText(diag);
    CX11Pointer pointer(connection);

    struct Case {
        int hold;       // ms
        int callerWait; // ms between the last move and the release call
    };
    for (const Case c : {Case{150, 0}, Case{450, 400}, Case{0, 0}}) {
        SCOPED_TRACE(testing::Message() << "hold " << c.hold << " ms, caller waits " << c.callerWait << " ms");
        pointer.SetReleaseHold(std::chrono::milliseconds(c.hold));
        pointer.MoveTo(600, 300);
        pointer.LeftButtonDown();
        pointer.MoveTo(500, 300);
        pointer.MoveTo(200, 300);
        std::this_thread::sleep_for(std::chrono::milliseconds(c.callerWait));
        const auto call = std::chrono::steady_clock::now();
        pointer.LeftButtonUp();
        const auto callMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - call);
        pointer.MoveTo(0, 0);
        pointer.Flush();
        XSync(client.d, False);

        Time lastMove = 0, release = 0;
        int lastMoveX = -1, releaseX = -1;
        while (XPending(client.d)) {
            XEvent e;
            XNextEvent(client.d, &e);
            if (e.type == MotionNotify && !release) {
                lastMove = e.xmotion.time;
                lastMoveX = e.xmotion.x_root;
            } else if (e.type == ButtonRelease) {
                release = e.xbutton.time;
                releaseX = e.xbutton.x_root;
            }
        }
        ASSERT_NE(release, 0u) << "no release reached the window";
        EXPECT_EQ(lastMoveX, 200) << "the last move before the release is not the drag's end";
        EXPECT_EQ(releaseX, 200);
        EXPECT_GE(release - lastMove, Time(c.hold));
        // The caller's wait is part of the hold: the call waits only for the rest (a hold counted
        // from the call would take all of it).
        if (c.callerWait > 0)
            EXPECT_LT(callMs.count(), c.hold - 100); // 50 ms to wait, with room for a loaded machine
    }
    XDestroyWindow(client.d, win);
    XSync(client.d, False);
}
