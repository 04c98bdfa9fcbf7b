// The portal's restore token across the program's starts, against a stand-in portal of the test's
// own on a private session bus (the test runs under dbus-run-session): GNOME 43, the desktop the
// tests can start, has a remote desktop of version 1, which remembers nothing. The stand-in answers
// as the interface's description says a desktop of version 2 does: a token it issued restores the
// earlier answer once, without the dialog, and is replaced by a new one; any other token is ignored
// and the user asked. The program's start goes through the settings file as it does at start-up,
// and stops where the stream's pictures would come over PipeWire, which the stand-in has not.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QThread>
#include <QVariantMap>

#include <deque>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/portal/portalservices.h"
#include "settings/inifile.h"

// A pair of integers and a stream, as the screen cast gives them. Outside any unnamed namespace:
// the bus marshals them by the type's name.
struct IntPair {
    int a = 0;
    int b = 0;
};
struct CastStream {
    uint node = 0;
    QVariantMap properties;
};

Q_DECLARE_METATYPE(IntPair)
Q_DECLARE_METATYPE(CastStream)

QDBusArgument& operator<<(QDBusArgument& arg, const IntPair& p)
{
    arg.beginStructure();
    arg << p.a << p.b;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, IntPair& p)
{
    arg.beginStructure();
    arg >> p.a >> p.b;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const CastStream& s)
{
    arg.beginStructure();
    arg << s.node << s.properties;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, CastStream& s)
{
    arg.beginStructure();
    arg >> s.node >> s.properties;
    arg.endStructure();
    return arg;
}

namespace {

const QString kName = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");

// What the user does when the desktop asks.
enum class Answer {
    Allow,      // shares the monitor and the pointer; the desktop remembers where asked to
    AllowOnce,  // the same, but the desktop is not to remember
    ScreenOnly, // shares the monitor, not the pointer
    Cancel,
    Ignore, // never answers
    Fail,   // the desktop fails to start the sharing
};

// The portal's front end as a desktop answers: the remote desktop in the version given, a screen
// cast of version 4. Lives on a thread of its own, as the program waits for its answers with the
// bus blocked.
class CStandInPortal : public QObject {
    Q_OBJECT
public:
    uint version = 2;
    // A portal that fails on a token it does not know rather than ignore it, naming it in the error.
    bool bFailsOnUnknownToken = false;

    std::mutex lock;
    std::set<QString> tokens; // the tokens that restore an answer (the desktop's store)
    int issued = 0;
    Answer answer = Answer::Allow;
    // What the last start brought.
    QVariantMap devicesOptions;
    QVariantMap sourcesOptions;
    int dialogs = 0;

    void SetBus(const QDBusConnection& bus) { m_bus = bus; }

    QDBusObjectPath CreateSession(const QVariantMap& options, const QDBusMessage& call)
    {
        const QDBusObjectPath request = RequestPath(call, options);
        Respond(request, 0,
                {{QStringLiteral("session_handle"),
                  QVariant::fromValue(QDBusObjectPath(
                      QStringLiteral("/org/freedesktop/portal/desktop/session/%1/%2")
                          .arg(Sender(call), options.value(QStringLiteral("session_handle_token")).toString())))}});
        return request;
    }

    QDBusObjectPath SelectDevices(const QVariantMap& options, const QDBusMessage& call)
    {
        const QString token = options.value(QStringLiteral("restore_token")).toString();
        bool bFail = false;
        {
            std::lock_guard<std::mutex> guard(lock);
            devicesOptions = options;
            bFail = bFailsOnUnknownToken && !token.isEmpty() && !tokens.count(token);
        }
        if (bFail) {
            call.setDelayedReply(true);
            m_bus.send(call.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.InvalidArgument"),
                                             QStringLiteral("Invalid restore token ") + token));
            return {};
        }
        const QDBusObjectPath request = RequestPath(call, options);
        Respond(request, 0, {});
        return request;
    }

    QDBusObjectPath SelectSources(const QVariantMap& options, const QDBusMessage& call)
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            sourcesOptions = options;
        }
        const QDBusObjectPath request = RequestPath(call, options);
        Respond(request, 0, {});
        return request;
    }

    QDBusObjectPath Start(const QVariantMap& options, const QDBusMessage& call)
    {
        const QDBusObjectPath request = RequestPath(call, options);
        std::unique_lock<std::mutex> guard(lock);
        // Before version 2 the remote desktop knows neither option and remembers nothing.
        const QString offered = version >= 2 ? devicesOptions.value(QStringLiteral("restore_token")).toString() : "";
        const bool bPersist = version >= 2 && devicesOptions.value(QStringLiteral("persist_mode")).toUInt() != 0;
        // A token is good once.
        Answer given = Answer::Allow;
        if (offered.isEmpty() || !tokens.erase(offered)) {
            ++dialogs;
            given = answer;
        }
        QVariantMap results{{QStringLiteral("devices"), QVariant::fromValue<uint>(2)}};
        const CastStream stream{42,
                                {{QStringLiteral("position"), QVariant::fromValue(IntPair{0, 0})},
                                 {QStringLiteral("size"), QVariant::fromValue(IntPair{1280, 800})},
                                 {QStringLiteral("source_type"), QVariant::fromValue<uint>(1)}}};
        results.insert(QStringLiteral("streams"), QVariant::fromValue(QList<CastStream>{stream}));
        if (given == Answer::ScreenOnly)
            results.insert(QStringLiteral("devices"), QVariant::fromValue<uint>(0));
        // The desktop remembers what the user chose, also a choice without the pointer.
        if (bPersist && (given == Answer::Allow || given == Answer::ScreenOnly)) {
            const QString token = QStringLiteral("secret-%1").arg(++issued);
            tokens.insert(token);
            results.insert(QStringLiteral("restore_token"), token);
        }
        guard.unlock();
        switch (given) {
        case Answer::Cancel:
            Respond(request, 1, {});
            break;
        case Answer::Fail:
            Respond(request, 2, {});
            break;
        case Answer::Ignore:
            break;
        default:
            Respond(request, 0, results);
        }
        return request;
    }

    void OpenPipeWireRemote(const QDBusMessage& call)
    {
        call.setDelayedReply(true);
        m_bus.send(call.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotAllowed"),
                                         QStringLiteral("no PipeWire here")));
    }

private:
    static QString Sender(const QDBusMessage& call)
    {
        QString sender = call.service().mid(1);
        return sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    }
    static QDBusObjectPath RequestPath(const QDBusMessage& call, const QVariantMap& options)
    {
        return QDBusObjectPath(QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                   .arg(Sender(call), options.value(QStringLiteral("handle_token")).toString()));
    }
    void Respond(const QDBusObjectPath& request, uint code, const QVariantMap& results)
    {
        QDBusMessage signal = QDBusMessage::createSignal(
            request.path(), QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        signal << code << results;
        m_bus.send(signal);
    }

    QDBusConnection m_bus{QString()};
};

class CRemoteDesktopAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.RemoteDesktop")
    Q_PROPERTY(uint version READ version)
    Q_PROPERTY(uint AvailableDeviceTypes READ AvailableDeviceTypes)
public:
    explicit CRemoteDesktopAdaptor(CStandInPortal* pPortal) : QDBusAbstractAdaptor(pPortal), m_portal(*pPortal) {}
    uint version() const { return m_portal.version; }
    uint AvailableDeviceTypes() const { return 7; }

public Q_SLOTS:
    QDBusObjectPath CreateSession(const QVariantMap& options, const QDBusMessage& call)
    {
        return m_portal.CreateSession(options, call);
    }
    QDBusObjectPath SelectDevices(const QDBusObjectPath&, const QVariantMap& options, const QDBusMessage& call)
    {
        return m_portal.SelectDevices(options, call);
    }
    QDBusObjectPath Start(const QDBusObjectPath&, const QString&, const QVariantMap& options, const QDBusMessage& call)
    {
        return m_portal.Start(options, call);
    }

private:
    CStandInPortal& m_portal;
};

class CScreenCastAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.ScreenCast")
    Q_PROPERTY(uint version READ version)
    Q_PROPERTY(uint AvailableSourceTypes READ AvailableSourceTypes)
    Q_PROPERTY(uint AvailableCursorModes READ AvailableCursorModes)
public:
    explicit CScreenCastAdaptor(CStandInPortal* pPortal) : QDBusAbstractAdaptor(pPortal), m_portal(*pPortal) {}
    uint version() const { return 4; }
    uint AvailableSourceTypes() const { return 3; }
    uint AvailableCursorModes() const { return 3; }

public Q_SLOTS:
    QDBusObjectPath SelectSources(const QDBusObjectPath&, const QVariantMap& options, const QDBusMessage& call)
    {
        return m_portal.SelectSources(options, call);
    }
    QDBusUnixFileDescriptor OpenPipeWireRemote(const QDBusObjectPath&, const QVariantMap&, const QDBusMessage& call)
    {
        m_portal.OpenPipeWireRemote(call);
        return {};
    }

private:
    CStandInPortal& m_portal;
};

// The stand-in on its thread, owning the portal's name while it lives (unless bOnBus is false: a
// session without the portal).
class CStandIn {
public:
    explicit CStandIn(bool bOnBus = true)
    {
        new CRemoteDesktopAdaptor(&portal);
        new CScreenCastAdaptor(&portal);
        thread.start();
        portal.moveToThread(&thread);
        QMetaObject::invokeMethod(
            &portal,
            [this, bOnBus] {
                QDBusConnection bus =
                    QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("stand-in"));
                portal.SetBus(bus);
                if (!bOnBus)
                    return;
                bus.registerObject(kPath, &portal, QDBusConnection::ExportAdaptors);
                bus.registerService(kName);
            },
            Qt::BlockingQueuedConnection);
    }
    ~CStandIn()
    {
        QMetaObject::invokeMethod(
            &portal,
            [this] {
                QDBusConnection bus(QStringLiteral("stand-in"));
                bus.unregisterObject(kPath);
                bus.unregisterService(kName);
                QDBusConnection::disconnectFromBus(QStringLiteral("stand-in"));
                portal.moveToThread(QCoreApplication::instance()->thread()); // ends here, with the test
            },
            Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
    CStandIn(const CStandIn&) = delete;
    CStandIn& operator=(const CStandIn&) = delete;

    QThread thread;
    CStandInPortal portal;
};

std::string FileText(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string StoredToken(const CIniFile& settings)
{
    char token[256] = {};
    settings.ReadString("Wayland", "portal_restore_token", token, sizeof token - 1);
    return token;
}

// How long the user may take in the test: an unanswered dialog costs this much.
constexpr int kDialogTimeoutMs = 4000;

// The stand-in's D-Bus types are known before any test talks to it.
class CRegisterTypes : public testing::Environment {
public:
    void SetUp() override
    {
        qDBusRegisterMetaType<IntPair>();
        qDBusRegisterMetaType<CastStream>();
        qDBusRegisterMetaType<QList<CastStream>>();
    }
};
testing::Environment* const g_pRegisterTypes = testing::AddGlobalTestEnvironment(new CRegisterTypes);

} // namespace

// Each story is a user's successive starts of the program on one desktop, with one settings file.
TEST(PortalRestore, TheTokenInTheSettingsSkipsTheDialogOnceAnsweredAndFollowsTheUsersAnswers)
{
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "no session bus: run through ctest (dbus-run-session)";
    struct Step {
        Answer answer;       // what the user does if asked
        bool bAsked;         // whether the desktop asks
        const char* offered; // the token the program offers ("": none)
        const char* said;    // part of what the user is told
        const char* kept;    // the token in the settings afterwards ("": none)
    };
    // The stand-in has no PipeWire: a session that started ends there.
    const char* started = "未能通过 PipeWire 收到共享屏幕的画面";
    const char* cancelled = "没有允许共享屏幕和远程控制";
    const char* screenOnly = "没有允许远程交互";
    const char* unanswered = "没有得到回答";
    const char* failed = "桌面门户未能开始共享屏幕和远程控制";
    const char* noPortal = "the portal has no remote desktop";
    struct Story {
        const char* what;
        uint version; // 0: no portal answers
        bool bFailsOnUnknownToken;
        const char* stored; // in the settings before the first start; null: no key
        std::vector<Step> steps;
    };
    const Story stories[] = {
        {"asked at the first start, restored without asking at every start after",
         2,
         false,
         nullptr,
         {{Answer::Allow, true, "", started, "secret-1"},
          {Answer::Cancel, false, "secret-1", started, "secret-2"},
          {Answer::Cancel, false, "secret-2", started, "secret-3"}}},
        {"a token the desktop no longer honours (revoked): asked again, and the new token replaces it",
         2,
         false,
         "secret-revoked",
         {{Answer::Allow, true, "secret-revoked", started, "secret-1"},
          {Answer::Cancel, false, "secret-1", started, "secret-2"}}},
        {"allowed, but not to be remembered: the spent token goes",
         2,
         false,
         "secret-revoked",
         {{Answer::AllowOnce, true, "secret-revoked", started, ""}, {Answer::Allow, true, "", started, "secret-1"}}},
        {"cancelled: the token goes and the next start asks afresh",
         2,
         false,
         "secret-revoked",
         {{Answer::Cancel, true, "secret-revoked", cancelled, ""}, {Answer::Allow, true, "", started, "secret-1"}}},
        {"the screen shared without the pointer: that choice is not kept to be restored",
         2,
         false,
         nullptr,
         {{Answer::ScreenOnly, true, "", screenOnly, ""}, {Answer::Allow, true, "", started, "secret-2"}}},
        {"the dialog not answered in time: the token stays for the next start",
         2,
         false,
         "secret-revoked",
         {{Answer::Ignore, true, "secret-revoked", unanswered, "secret-revoked"}}},
        {"the desktop failed the start: the token goes rather than fail every start after",
         2,
         false,
         "secret-revoked",
         {{Answer::Fail, true, "secret-revoked", failed, ""}, {Answer::Allow, true, "", started, "secret-1"}}},
        {"a portal that fails on a token it does not know, naming it",
         2,
         true,
         "secret-revoked",
         {{Answer::Allow, false, "secret-revoked", failed, ""}, {Answer::Allow, true, "", started, "secret-1"}}},
        {"no portal answers this time: the token stays for the next start",
         0,
         false,
         "secret-0",
         {{Answer::Allow, false, "", noPortal, "secret-0"}}},
        {"a remote desktop of version 1: no persist options, nothing kept",
         1,
         false,
         nullptr,
         {{Answer::Allow, true, "", started, ""}, {Answer::Allow, true, "", started, ""}}},
        {"a remote desktop of version 1 leaves a token of a newer desktop alone",
         1,
         false,
         "secret-0",
         {{Answer::Allow, true, "", started, "secret-0"}}},
    };
    const std::string path = "/tmp/tilmak-portalrestore-" + std::to_string(::getpid()) + ".ini";
    for (const Story& story : stories) {
        SCOPED_TRACE(story.what);
        CStandIn standIn(story.version > 0);
        standIn.portal.version = story.version;
        standIn.portal.bFailsOnUnknownToken = story.bFailsOnUnknownToken;
        std::remove(path.c_str());
        if (story.stored) {
            std::ofstream(path) << "[Wayland]\nportal_restore_token=" << story.stored << "\n";
        }
        CIniFile settings;
        settings.SetPath(path.c_str());
        for (std::size_t i = 0; i < story.steps.size(); ++i) {
            SCOPED_TRACE("start " + std::to_string(i + 1));
            const Step& step = story.steps[i];
            {
                std::lock_guard<std::mutex> guard(standIn.portal.lock);
                standIn.portal.answer = step.answer;
                standIn.portal.dialogs = 0;
                standIn.portal.devicesOptions.clear();
                standIn.portal.sourcesOptions.clear();
            }
            const std::string before = FileText(path);
            const std::string storedBefore = StoredToken(settings);

            CPortalServices services;
            std::string text;
            EXPECT_FALSE(services.Start(settings, kDialogTimeoutMs, &text));
            EXPECT_NE(text.find(step.said), std::string::npos) << text;
            // The token is the user's consent: never in what the user is told (nor the log, which
            // prints the same text).
            EXPECT_EQ(text.find("secret"), std::string::npos) << text;
            EXPECT_EQ(StoredToken(settings), step.kept);
            if (storedBefore == step.kept) {
                EXPECT_EQ(FileText(path), before) << "the settings written for nothing";
            }

            if (story.version == 0)
                continue;
            std::lock_guard<std::mutex> guard(standIn.portal.lock);
            EXPECT_EQ(standIn.portal.dialogs, step.bAsked ? 1 : 0);
            const QVariantMap& devices = standIn.portal.devicesOptions;
            EXPECT_EQ(devices.value(QStringLiteral("types")).toUInt(), 2u) << "the pointer";
            const QVariant persist = devices.value(QStringLiteral("persist_mode"));
            const QVariant offered = devices.value(QStringLiteral("restore_token"));
            if (story.version >= 2) {
                EXPECT_EQ(persist.metaType(), QMetaType::fromType<uint>()) << persist.typeName();
                EXPECT_EQ(persist.toUInt(), 2u) << "until revoked";
                if (*step.offered) {
                    EXPECT_EQ(offered.metaType(), QMetaType::fromType<QString>()) << offered.typeName();
                }
                EXPECT_EQ(offered.toString().toStdString(), step.offered);
            } else {
                EXPECT_FALSE(persist.isValid()) << "persist_mode to a remote desktop of version 1";
                EXPECT_FALSE(offered.isValid()) << "restore_token to a remote desktop of version 1";
            }
            // The screen cast's own persist options are refused in a remote desktop's session.
            if (!story.bFailsOnUnknownToken || !*step.offered) {
                EXPECT_EQ(standIn.portal.sourcesOptions.value(QStringLiteral("types")).toUInt(), 1u) << "a monitor";
                EXPECT_FALSE(standIn.portal.sourcesOptions.contains(QStringLiteral("persist_mode")));
                EXPECT_FALSE(standIn.portal.sourcesOptions.contains(QStringLiteral("restore_token")));
            }
        }
    }
    std::remove(path.c_str());
}

#include "portalrestore_test.moc"
