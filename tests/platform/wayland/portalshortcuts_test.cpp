// The hotkeys through the desktop portal's global shortcuts, against a stand-in portal of the
// test's own on a private session bus (the test runs under dbus-run-session): no desktop on the
// machines the tests run on has a backend for the interface (GNOME 43 has none; Plasma's binds
// nothing for a program outside a sandbox), so the stand-in answers as the interface's description
// says a desktop does. It binds every key but one, with triggers of its own choosing, and sends
// activations as the desktop would.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QThread>
#include <QVariantMap>

#include <functional>
#include <mutex>

#include "platform/portal/portalshortcuts.h"
#include "qtapplication.h"
#include "waitfor.h"

// One shortcut as the portal takes and gives them. Outside any unnamed namespace: the bus finds
// the stand-in's method by the type's name.
struct Shortcut {
    QString id;
    QVariantMap properties;
};

Q_DECLARE_METATYPE(Shortcut)

QDBusArgument& operator<<(QDBusArgument& arg, const Shortcut& s)
{
    arg.beginStructure();
    arg << s.id << s.properties;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, Shortcut& s)
{
    arg.beginStructure();
    arg >> s.id >> s.properties;
    arg.endStructure();
    return arg;
}

using namespace std::chrono_literals;
using tilmaktest::ProcessEvents;
using tilmaktest::WaitFor;

namespace {

const QString kName = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kIface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// How the stand-in behaves.
enum class Desktop { Binds, NoBackend, OldVersion };

// The portal's frontend as a desktop with a backend would answer; lives on a thread of its own,
// as the client waits for its answers with the bus blocked.
class CStandInPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)
public:
    explicit CStandInPortal(Desktop desktop) : m_desktop(desktop) {}
    uint version() const { return m_desktop == Desktop::OldVersion ? 0 : 1; }

    // What the client asked for, read by the test.
    std::mutex lock;
    QList<Shortcut> asked;
    QString session;
    bool closed = false;
    QObject* pSession = nullptr; // the object of the session made

public Q_SLOTS:
    QDBusObjectPath CreateSession(const QVariantMap& options, const QDBusMessage& call)
    {
        const QDBusObjectPath request = RequestPath(call, options);
        {
            std::lock_guard<std::mutex> guard(lock);
            session = QStringLiteral("/org/freedesktop/portal/desktop/session/%1/%2")
                          .arg(Sender(call), options.value(QStringLiteral("session_handle_token")).toString());
            m_bus.registerObject(session, pSession, QDBusConnection::ExportAllSlots);
        }
        // A frontend without a backend answers "other error", as GNOME 43's does.
        if (m_desktop == Desktop::NoBackend)
            Respond(request, 2, {});
        else
            Respond(request, 0, {{QStringLiteral("session_handle"), session}});
        return request;
    }

    QDBusObjectPath BindShortcuts(const QDBusObjectPath&, const QList<Shortcut>& list, const QString&,
                                  const QVariantMap& options, const QDBusMessage& call)
    {
        QList<Shortcut> bound;
        for (const Shortcut& s : list) {
            if (s.id == QStringLiteral("snap"))
                continue; // the user left this one without a key
            bound.push_back(
                {s.id,
                 {{QStringLiteral("description"), s.properties.value(QStringLiteral("description"))},
                  {QStringLiteral("trigger_description"),
                   QStringLiteral("Press ") + s.properties.value(QStringLiteral("preferred_trigger")).toString()}}});
        }
        {
            std::lock_guard<std::mutex> guard(lock);
            asked = list;
        }
        const QDBusObjectPath request = RequestPath(call, options);
        Respond(request, 0, {{QStringLiteral("shortcuts"), QVariant::fromValue(bound)}});
        return request;
    }

    // The desktop heard a key: the signal for the session given.
    void Activate(const QString& onSession, const QString& id)
    {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kIface, QStringLiteral("Activated"));
        signal << QVariant::fromValue(QDBusObjectPath(onSession)) << id << QVariant::fromValue<qulonglong>(1)
               << QVariantMap();
        m_bus.send(signal);
    }

    void SetBus(const QDBusConnection& bus) { m_bus = bus; }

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

    Desktop m_desktop;
    QDBusConnection m_bus{QString()};
};

// The session's Close, heard by the stand-in.
class CStandInSession : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Session")
public:
    explicit CStandInSession(CStandInPortal& portal) : m_portal(portal) {}
public Q_SLOTS:
    void Close()
    {
        std::lock_guard<std::mutex> guard(m_portal.lock);
        m_portal.closed = true;
    }

private:
    CStandInPortal& m_portal;
};

// The stand-in on its thread, owning the portal's name while it lives.
class CStandIn {
public:
    explicit CStandIn(Desktop desktop) : portal(desktop), session(portal)
    {
        portal.pSession = &session;
        thread.start();
        portal.moveToThread(&thread);
        session.moveToThread(&thread);
        QMetaObject::invokeMethod(
            &portal,
            [this] {
                QDBusConnection bus =
                    QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("stand-in"));
                portal.SetBus(bus);
                bus.registerObject(kPath, &portal,
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties);
                bus.registerService(kName);
            },
            Qt::BlockingQueuedConnection);
    }
    ~CStandIn()
    {
        QMetaObject::invokeMethod(
            &portal,
            [] {
                QDBusConnection bus(QStringLiteral("stand-in"));
                bus.unregisterService(kName);
                QDBusConnection::disconnectFromBus(QStringLiteral("stand-in"));
            },
            Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
    void Activate(const QString& onSession, const QString& id)
    {
        QMetaObject::invokeMethod(
            &portal, [this, onSession, id] { portal.Activate(onSession, id); }, Qt::BlockingQueuedConnection);
    }

    QThread thread;
    CStandInPortal portal;
    CStandInSession session;
};

// Our keys as the program hands them over: id, the name on the command line, what it does, and
// the combination (1 Alt, 2 Ctrl, 4 Shift; Windows virtual-key code).
const std::vector<CPortalShortcuts::Key> kKeys = {
    {1, "right", "向右", 6, 0x27},
    {9, "autostart", "开始自动截取", 0, 0x78},
    {11, "step", "截取一步", 3, 'A'},
    {12, "snap", "截图", 0, 0x7B},
};

// The stand-in's D-Bus types are known before any test talks to it.
class CRegisterTypes : public testing::Environment {
public:
    void SetUp() override
    {
        qDBusRegisterMetaType<Shortcut>();
        qDBusRegisterMetaType<QList<Shortcut>>();
    }
};
testing::Environment* const g_pRegisterTypes = testing::AddGlobalTestEnvironment(new CRegisterTypes);

} // namespace

TEST(PortalShortcuts, WithoutAPortalOrItsBackendTheCommandLineStaysTheWay)
{
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "no session bus: run through ctest (dbus-run-session)";
    struct Case {
        const char* what;
        std::function<std::unique_ptr<CStandIn>()> desktop;
        const char* detail;
    };
    const Case cases[] = {
        {"no portal", [] { return std::unique_ptr<CStandIn>(); }, "no global shortcuts"},
        {"version 0", [] { return std::make_unique<CStandIn>(Desktop::OldVersion); }, "no global shortcuts"},
        {"no backend", [] { return std::make_unique<CStandIn>(Desktop::NoBackend); }, "CreateSession: response 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto standIn = c.desktop();
        std::string detail;
        EXPECT_FALSE(CPortalShortcuts::Create(kKeys, 5000, &detail));
        EXPECT_NE(detail.find(c.detail), std::string::npos) << detail;
    }
}

TEST(PortalShortcuts, TheDesktopsTriggersDeliverRegisteredKeysOnly)
{
    CStandIn standIn(Desktop::Binds);
    std::string detail;
    auto service = CPortalShortcuts::Create(kKeys, 5000, &detail);
    ASSERT_TRUE(service) << detail;

    // Every key asked for by its name, with its description and our combination as the trigger
    // the desktop may take.
    {
        std::lock_guard<std::mutex> guard(standIn.portal.lock);
        ASSERT_EQ(standIn.portal.asked.size(), kKeys.size());
        const char* triggers[] = {"CTRL+SHIFT+Right", "F9", "CTRL+ALT+a", "F12"};
        for (std::size_t i = 0; i < kKeys.size(); ++i) {
            const Shortcut& s = standIn.portal.asked[int(i)];
            EXPECT_EQ(s.id.toStdString(), kKeys[i].name);
            EXPECT_EQ(s.properties.value(QStringLiteral("description")).toString().toStdString(), kKeys[i].description);
            EXPECT_EQ(s.properties.value(QStringLiteral("preferred_trigger")).toString().toStdString(), triggers[i]);
        }
    }
    // The desktop's word on how each key is pressed; the one it left without a key is refused.
    EXPECT_EQ(service->GetTrigger(1), "Press CTRL+SHIFT+Right");
    EXPECT_EQ(service->GetTrigger(12), "");
    EXPECT_EQ(service->RegisterHotKey(12, 0, 0x7B), 0);
    EXPECT_NE(service->RegisterHotKey(9, 0, 0x78), 0);
    EXPECT_NE(service->RegisterHotKey(1, 6, 0x27), 0);
    EXPECT_EQ(service->RegisterHotKey(1, 6, 0x27), 0) << "registered twice";

    std::vector<int> heard;
    service->SetHandler([&heard](int id) { heard.push_back(id); });
    QString session;
    {
        std::lock_guard<std::mutex> guard(standIn.portal.lock);
        session = standIn.portal.session;
    }
    struct Press {
        QString session;
        const char* id;
    };
    // Another program's session, a key released, an unknown name: none of them ours to act on.
    service->UnregisterHotKey(1);
    const Press presses[] = {{session, "autostart"},
                             {QStringLiteral("/org/freedesktop/portal/desktop/session/other/x"), "autostart"},
                             {session, "right"},
                             {session, "nonsense"},
                             {session, "autostart"}};
    for (const Press& p : presses)
        standIn.Activate(p.session, QString::fromLatin1(p.id));
    WaitFor([&heard] { return heard.size() >= 2; }, 3s, ProcessEvents);
    WaitFor([] { return false; }, 200ms, ProcessEvents); // anything that should not come
    EXPECT_EQ(heard, (std::vector<int>{9, 9}));

    service.reset();
    std::lock_guard<std::mutex> guard(standIn.portal.lock);
    EXPECT_TRUE(standIn.portal.closed) << "the session is closed with the service";
}

#include "portalshortcuts_test.moc"
