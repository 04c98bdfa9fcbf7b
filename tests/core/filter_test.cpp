// The application's message filter and the hotkey registration, with fakes for the capture
// document, the hotkey service and the main window's timers.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "capture/capturetarget.h"
#include "core/tilmakappcore.h"
#include "platform/hotkeyservice.h"
#include "platform/mainwindowtimer.h"

namespace {

using Log = std::vector<std::string>;

class FakeDoc : public ICaptureTarget {
public:
    explicit FakeDoc(Log& log) : m_log(log) {}
    int GetCaptureMode() const override { return m_nMode; }
    void StartAutoCapture() override { m_log.push_back("StartAutoCapture"); }
    void StopAutoCapture() override { m_log.push_back("StopAutoCapture"); }
    void Step() override { m_log.push_back("Step"); }
    void Snap() override { m_log.push_back("Snap"); }
    void Move(DragDirection nDirection) override
    {
        m_log.push_back("Move " + std::to_string(static_cast<int>(nDirection)));
    }

    int m_nMode = 1;

private:
    Log& m_log;
};

class FakeTimer : public IMainWindowTimer {
public:
    explicit FakeTimer(Log& log) : m_log(log) {}
    void SetTimer(int id, unsigned ms) override
    {
        m_log.push_back("SetTimer " + std::to_string(id) + " " + std::to_string(ms));
    }
    void KillTimer(int id) override { m_log.push_back("KillTimer " + std::to_string(id)); }

private:
    Log& m_log;
};

class FakeHotKeys : public IHotKeyService {
public:
    int RegisterHotKey(int id, int modifiers, int vk) override
    {
        calls.push_back("register " + std::to_string(id) + " " + std::to_string(modifiers) + " " + std::to_string(vk));
        return refuse ? 0 : 1;
    }
    void UnregisterHotKey(int id) override { calls.push_back("unregister " + std::to_string(id)); }
    void SetHandler(Handler h) override { handler = std::move(h); }

    void Press(int id)
    {
        if (handler)
            handler(id);
    }

    Log calls;
    Handler handler;
    bool refuse = false;
};

// The application core with the user interface's own filtering recorded.
class FilterApp : public CTilmakAppCore {
public:
    explicit FilterApp(Log& log) : m_log(log) {}

protected:
    int FilterOtherMessage(const TilmakMessage& msg) override
    {
        m_log.push_back("framework " + std::to_string(msg.id));
        return 7;
    }

private:
    Log& m_log;
};

class FilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.SetMainWindowTimer(&timer);
        app.SetActiveDoc(&doc);
    }
    Log log;
    FakeDoc doc{log};
    FakeTimer timer{log};
    FilterApp app{log};
};

TEST_F(FilterTest, EachHotKeyReachesItsOperationInEveryCaptureMode)
{
    const char* expected[13] = {
        nullptr,  "Move 1", "Move 2",           "Move 3",          "Move 4", "Move 5", "Move 6",
        "Move 7", "Move 8", "StartAutoCapture", "StopAutoCapture", "Step",   "Snap",
    };
    for (int mode : {1, 2, 3}) {
        doc.m_nMode = mode;
        for (int id = 1; id <= 12; ++id) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " id " + std::to_string(id));
            log.clear();
            EXPECT_EQ(app.PreTranslateMessage(TilmakMessage::HotKey(id)), 1);
            EXPECT_EQ(log, Log{expected[id]});
        }
    }
}

TEST_F(FilterTest, HotKeysWithoutAnActiveCapturePassToTheFramework)
{
    struct Case {
        const char* what;
        bool hasDoc;
        int mode;
        int id;
    };
    const Case cases[] = {
        {"no document", false, 1, AUTOSTART},
        {"idle document", true, 0, STEP},
        {"idle document, drag key", true, 0, CAPDIR_RIGHT},
        {"unknown id", true, 1, 13},
        {"id 0", true, 1, 0},
        {"negative id", true, 1, -9},
        {"the timer's id is no hotkey", true, 1, kAutoCaptureTimerId},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        app.SetActiveDoc(c.hasDoc ? &doc : nullptr);
        doc.m_nMode = c.mode;
        EXPECT_EQ(app.PreTranslateMessage(TilmakMessage::HotKey(c.id)), 7);
        EXPECT_EQ(log, Log{"framework " + std::to_string(c.id)});
    }
}

TEST_F(FilterTest, TimerTickStopsTheTimerFirstThenSteps)
{
    struct Case {
        const char* what;
        bool hasDoc;
        int mode;
        Log expected;
    };
    const Case cases[] = {
        {"capturing", true, 1, {"KillTimer 3482", "Step"}},
        {"measuring", true, 3, {"KillTimer 3482", "Step"}},
        {"idle: only stopped", true, 0, {"KillTimer 3482"}},
        {"no document: only stopped", false, 1, {"KillTimer 3482"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        app.SetActiveDoc(c.hasDoc ? &doc : nullptr);
        doc.m_nMode = c.mode;
        EXPECT_EQ(app.PreTranslateMessage(TilmakMessage::Timer(kAutoCaptureTimerId)), 1);
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(FilterTest, OtherMessagesAreLeftToTheFramework)
{
    for (TilmakMessage msg : {TilmakMessage::Timer(111), TilmakMessage::Timer(STEP), TilmakMessage{}}) {
        log.clear();
        EXPECT_EQ(app.PreTranslateMessage(msg), 7);
        EXPECT_EQ(log, Log{"framework " + std::to_string(msg.id)});
    }
}

// The filter compares with the bindings' ids, in its fixed order, so it follows the ids the
// bindings carry rather than a table of its own.
TEST_F(FilterTest, DispatchFollowsTheBindingsIds)
{
    app.GetHotKey(SNAP).id = 40;
    log.clear();
    EXPECT_EQ(app.PreTranslateMessage(TilmakMessage::HotKey(40)), 1);
    EXPECT_EQ(log, Log{"Snap"});
    log.clear();
    EXPECT_EQ(app.PreTranslateMessage(TilmakMessage::HotKey(12)), 7);
}

TEST(HotKeyRegistration, PassesTheBindingAndReturnsTheServicesAnswer)
{
    Log log;
    FilterApp app(log);
    CHotKey binding(9, 2, 120, "");
    EXPECT_EQ(app.RegisterBinding(binding), 0) << "no service yet: nothing is registered";
    app.UnregisterBinding(binding);

    FakeHotKeys service;
    app.SetHotKeyService(&service);
    EXPECT_EQ(app.RegisterBinding(binding), 1);
    service.refuse = true;
    EXPECT_EQ(app.RegisterBinding(CHotKey(12, 0, 119, "")), 0);
    app.UnregisterBinding(binding);
    EXPECT_EQ(service.calls, (Log{"register 9 2 120", "register 12 0 119", "unregister 9"}));
}

TEST(HotKeyRegistration, APagesBindingsGoInTheirOrderWithTheirCurrentKeysAndARefusalStopsNone)
{
    Log log;
    FilterApp app(log);
    FakeHotKeys service;
    service.refuse = true;
    app.SetHotKeyService(&service);
    app.GetHotKey(SNAP) = CHotKey(SNAP, 4, 0x71, "");
    app.GetHotKey(AUTOSTART) = CHotKey(AUTOSTART, 1, 0x41, "");
    const HotKeyId ids[] = {SNAP, AUTOSTART};
    app.RegisterBindings(ids);
    app.UnregisterBindings(ids);
    EXPECT_EQ(service.calls, (Log{"register 12 4 113", "register 9 1 65", "unregister 12", "unregister 9"}));
}

TEST(HotKeyRegistration, PressedIdsComeBackThroughTheFilter)
{
    Log log;
    FakeHotKeys service;
    FakeDoc doc(log);
    {
        FilterApp app(log);
        app.SetActiveDoc(&doc);
        app.SetHotKeyService(&service);
        service.Press(CAPDIR_DOWN10);
        service.Press(99);
        EXPECT_EQ(log, (Log{"Move 7", "framework 99"}));
    }
    EXPECT_FALSE(service.handler) << "a destroyed application takes its handler back";
}

// A service that notes its own end and every handler it is given in a log that outlives it, so
// that a call after its end shows in the log.
class LoggingHotKeys : public IHotKeyService {
public:
    explicit LoggingHotKeys(Log& log) : m_log(log) {}
    ~LoggingHotKeys() override { m_log.push_back("service gone"); }
    int RegisterHotKey(int, int, int) override { return 1; }
    void UnregisterHotKey(int) override {}
    void SetHandler(Handler h) override
    {
        m_log.push_back(h ? "handler set" : "handler taken back");
        handler = std::move(h);
    }

    Handler handler;

private:
    Log& m_log;
};

TEST(HotKeyRegistration, AServiceDestroyedFirstIsNotCalledByTheApplication)
{
    // The service goes first, as in a test that declares it after the application: the
    // application's end must not call into it (before the fix it did, through a dead object).
    Log log;
    {
        FilterApp app(log);
        std::optional<LoggingHotKeys> service(std::in_place, log);
        app.SetHotKeyService(&*service);
        service.reset();
    }
    EXPECT_EQ(log, (Log{"handler set", "service gone"}));

    // The other order: the application takes its handler back, the service lives on.
    log.clear();
    {
        LoggingHotKeys service(log);
        {
            FilterApp app(log);
            app.SetHotKeyService(&service);
        }
        EXPECT_FALSE(service.handler);
    }
    EXPECT_EQ(log, (Log{"handler set", "handler taken back", "service gone"}));
}

} // namespace
