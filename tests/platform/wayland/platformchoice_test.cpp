// The choice of platform at start-up, from what the session says of itself, and the backends the
// factory makes of it.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/backendfactory.h"
#include "platform/platformchoice.h"

namespace {

using K = PlatformKind;

struct Case {
    const char* what;
    SessionFacts facts;
    std::vector<PlatformKind> expected;
};

} // namespace

TEST(PlatformChoice, FollowsTheSession)
{
    SessionFacts x11;
    x11.x11Display = ":0";
    x11.sessionType = "x11";
    SessionFacts sway;
    sway.waylandDisplay = "wayland-1";
    sway.sessionType = "wayland";
    sway.currentDesktop = "sway";
    sway.bSwayAnswers = true;
    sway.x11Display = ":0";
    SessionFacts swayNoDesktop = sway;
    swayNoDesktop.currentDesktop.clear();
    SessionFacts plasma;
    plasma.waylandDisplay = "wayland-0";
    plasma.currentDesktop = "KDE";
    plasma.bKWinOnBus = true;
    plasma.bPortalOnBus = true;
    SessionFacts gnome;
    gnome.waylandDisplay = "wayland-0";
    gnome.currentDesktop = "ubuntu:GNOME";
    gnome.bPortalOnBus = true;
    gnome.x11Display = ":1";
    SessionFacts typeOnly; // a login manager's session type, the display not yet in the environment
    typeOnly.sessionType = "Wayland";
    SessionFacts kwinOtherDesktop = plasma;
    kwinOtherDesktop.currentDesktop = "GNOME";

    const Case cases[] = {
        {"an X11 session", x11, {K::X11}},
        {"nothing at all stays on X11, which says what is missing", SessionFacts{}, {K::X11}},
        {"sway, XWayland last", sway, {K::Wlroots, K::X11}},
        {"sway found by its socket alone", swayNoDesktop, {K::Wlroots, K::X11}},
        {"Plasma", plasma, {K::KWin, K::Portal, K::Wlroots}},
        {"GNOME among other desktop names", gnome, {K::Portal, K::Wlroots, K::X11}},
        {"a Wayland session type alone", typeOnly, {K::Wlroots}},
        {"KWin on the bus of another desktop", kwinOtherDesktop, {K::Portal, K::Wlroots}},
    };
    for (const Case& c : cases) {
        const PlatformChoice choice = ChoosePlatform(c.facts);
        EXPECT_EQ(choice.candidates, c.expected) << c.what;
        EXPECT_TRUE(choice.error.empty()) << c.what;
    }
}

TEST(PlatformChoice, TheEnvironmentForcesOneWhateverTheSession)
{
    SessionFacts facts;
    facts.waylandDisplay = "wayland-1";
    facts.currentDesktop = "sway";
    facts.bSwayAnswers = true;
    const std::pair<const char*, PlatformKind> forced[] = {
        {"x11", K::X11}, {"WLROOTS", K::Wlroots}, {"portal", K::Portal}, {"kwin", K::KWin}};
    for (const auto& [name, kind] : forced) {
        facts.forced = name;
        const PlatformChoice choice = ChoosePlatform(facts);
        EXPECT_EQ(choice.candidates, std::vector<PlatformKind>{kind}) << name;
    }

    // A misspelt value is refused with the values that exist, never taken for a guess.
    facts.forced = "wayland";
    const PlatformChoice wrong = ChoosePlatform(facts);
    EXPECT_TRUE(wrong.candidates.empty());
    EXPECT_NE(wrong.error.find("wayland"), std::string::npos);
    EXPECT_NE(wrong.error.find("wlroots"), std::string::npos);
}

TEST(PlatformChoice, NoPlatformTextNamesEveryTriedWayAndWhatToDo)
{
    const std::string text =
        NoPlatformText({{K::Portal, "桌面门户拒绝了屏幕共享。"}, {K::Wlroots, "合成器不提供屏幕复制接口。"}});
    EXPECT_NE(text.find("portal: 桌面门户拒绝了屏幕共享。"), std::string::npos) << text;
    EXPECT_NE(text.find("wlroots: 合成器不提供屏幕复制接口。"), std::string::npos) << text;
    EXPECT_NE(text.find("TILMAK_PLATFORM=x11"), std::string::npos) << text;
}

// Whichever way the program takes, the capture waits and times by a clock of the time that passes:
// where it had none, the settle limits and the progress panel's times counted only the intervals
// waited, however long the grabs took.
TEST(PlatformChoice, EveryBackendTheFactoryMakesHandsTheCaptureAClockOfTheTimeThatPasses)
{
    for (PlatformKind kind : {K::X11, K::Wlroots, K::Portal, K::KWin}) {
        SCOPED_TRACE(PlatformName(kind));
        std::unique_ptr<IPlatformBackend> backend = CreatePlatformBackend(kind);
        ASSERT_TRUE(backend);
        const IClock* pClock = backend->GetCapturePlatform().pClock;
        ASSERT_TRUE(pClock);
        const std::uint64_t before = pClock->NowMs();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_GE(pClock->NowMs() - before, 49u);
    }
}
