// The pointer of the portal path: positions are screen pixels (the pixels a grab copies) and reach
// the remote-desktop session in the stream's coordinates, which on a scaled monitor are fewer than
// its pixels; the press and release come between the moves in the order made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <linux/input-event-codes.h>

#include "platform/portal/remoteinput.h"
#include "platform/portal/remotepointer.h"

namespace {

class CRecordedInput : public IRemoteInput {
public:
    bool PointerMotionAbsolute(double x, double y) override
    {
        events.push_back("move " + std::to_string(x) + " " + std::to_string(y));
        return true;
    }
    bool PointerButton(int button, bool bPressed) override
    {
        events.push_back(std::string(bPressed ? "press " : "release ") + std::to_string(button));
        return true;
    }
    std::vector<std::string> events;
};

std::string Move(double x, double y)
{
    return "move " + std::to_string(x) + " " + std::to_string(y);
}

} // namespace

TEST(RemotePointer, DragsReachTheSessionInStreamCoordinatesInTheOrderMade)
{
    struct ScaleCase {
        double scale; // stream coordinates per pixel
        double x0, y0, x1, y1;
    };
    const ScaleCase cases[] = {
        {1.0, 640, 400, 340, 200},               // unscaled: pixels are coordinates
        {0.5, 320.25, 200.25, 170.25, 100.25},   // a monitor at twice: the middle of each pixel
        {2.0 / 3.0, 427, 267, 227, 133.6666667}, // at one and a half
    };
    const std::string press = "press " + std::to_string(BTN_LEFT), release = "release " + std::to_string(BTN_LEFT);
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.scale);
        CRecordedInput input;
        CRemotePointer pointer(&input, nullptr, std::chrono::milliseconds(0), c.scale, c.scale);
        pointer.MoveTo(640, 400);
        pointer.LeftButtonDown();
        pointer.MoveTo(340, 200);
        pointer.LeftButtonUp();
        // The first move goes twice: the session's device may drop its first event.
        const std::vector<std::string> expected{Move(c.x0, c.y0), Move(c.x0, c.y0), press, Move(c.x1, c.y1), release};
        ASSERT_EQ(input.events.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            if (expected[i].rfind("move", 0) == 0) {
                double x = 0, y = 0;
                std::sscanf(input.events[i].c_str(), "move %lf %lf", &x, &y);
                double ex = 0, ey = 0;
                std::sscanf(expected[i].c_str(), "move %lf %lf", &ex, &ey);
                EXPECT_NEAR(x, ex, 1e-6) << i;
                EXPECT_NEAR(y, ey, 1e-6) << i;
            } else {
                EXPECT_EQ(input.events[i], expected[i]);
            }
    }
}
