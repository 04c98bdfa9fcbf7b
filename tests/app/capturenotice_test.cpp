// The notification at a capture's end, on a private session bus (the test runs under
// dbus-run-session): a notification service of the test's own receives the summary; without the
// service, or without a bus, the fallback runs; a click on it brings the program's window back.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include "app/capturenotice.h"
#include "platform/qt/qtmainwindow.h"
#include "qtapplication.h"
#include "waitfor.h"

using namespace std::chrono_literals;
using tilmaktest::ProcessEvents;
using tilmaktest::WaitFor;

namespace {

class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList received;  // app name, summary, body of each call
    QStringList actions;   // of the last call
    unsigned replaced = 0; // the id the last call replaces
public slots:
    unsigned Notify(const QString& app, unsigned replacesId, const QString&, const QString& summary,
                    const QString& body, const QStringList& notifyActions, const QVariantMap&, int)
    {
        received << app << summary << body;
        actions = notifyActions;
        replaced = replacesId;
        return 7;
    }
};

TEST(CaptureNotice, TheServiceGetsTheSummaryOrTheFallbackRuns)
{
    QDBusConnection client = QDBusConnection::sessionBus();
    ASSERT_TRUE(client.isConnected()) << "no session bus: run through ctest (dbus-run-session)";
    const QString body =
        QString::fromUtf8("共 9 幅：已核对 8，已校正 0，未核对 0，未稳定 0，失败 0。\n地图在宽度 1900 处到头。");

    CCaptureNotice notice(client);
    // No notification service on the bus yet: the fallback.
    int fallbacks = 0;
    notice.Notify(QStringLiteral("done"), body, [&] { ++fallbacks; });
    EXPECT_TRUE(WaitFor([&] { return fallbacks == 1; }, 5s, ProcessEvents));

    // A service of its own, on a connection of its own, as the desktop's would be.
    QDBusConnection server = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake"));
    FakeNotifications fake;
    ASSERT_TRUE(server.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &fake,
                                      QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.Notifications")));
    fallbacks = 0;
    notice.Notify(QString::fromUtf8("抓图完成"), body, [&] { ++fallbacks; });
    ASSERT_TRUE(WaitFor([&] { return fake.received.size() == 3; }, 5s, ProcessEvents));
    EXPECT_EQ(fake.received, (QStringList{QStringLiteral("tilmak"), QString::fromUtf8("抓图完成"), body}));
    WaitFor([] { return false; }, 200ms, ProcessEvents); // the answer arrives; no fallback for it
    EXPECT_EQ(fallbacks, 0);
    server.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake"));

    // No bus at all.
    fallbacks = 0;
    CCaptureNotice(QDBusConnection(QStringLiteral("none"))).Notify(QStringLiteral("done"), body, [&] { ++fallbacks; });
    EXPECT_EQ(fallbacks, 1);
}

// A click on the notification (its default action) brings the program's window back in front of
// another one, with the activation token the service handed for the click; clicks on another
// program's notification, or a button of ours other than the default, do nothing.
TEST(CaptureNotice, AClickOnItBringsTheWindowBack)
{
    QDBusConnection client = QDBusConnection::sessionBus();
    ASSERT_TRUE(client.isConnected()) << "no session bus: run through ctest (dbus-run-session)";
    QDBusConnection server = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake2"));
    FakeNotifications fake;
    const QString path = QStringLiteral("/org/freedesktop/Notifications");
    const QString iface = QStringLiteral("org.freedesktop.Notifications");
    ASSERT_TRUE(server.registerObject(path, &fake, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(server.registerService(iface));
    auto emitSignal = [&](const char* name, const QVariantList& args) {
        QDBusMessage signal = QDBusMessage::createSignal(path, iface, QString::fromLatin1(name));
        signal.setArguments(args);
        server.send(signal);
    };

    QWidget program;
    program.setWindowTitle(QStringLiteral("tilmak"));
    program.show();
    QWidget mapProgram;
    mapProgram.show();
    mapProgram.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return mapProgram.isActiveWindow(); }, 5s, ProcessEvents));
    program.showMinimized();

    CQtMainWindow mainWindow(&program);
    CCaptureNotice notice(client);
    QStringList tokens;
    notice.onActivated = [&](const QString& token) {
        tokens << token;
        mainWindow.Activate(token.toStdString());
    };
    notice.Notify(QString::fromUtf8("抓图完成"), QStringLiteral("body"), [] { ADD_FAILURE() << "no fallback"; });
    ASSERT_TRUE(WaitFor([&] { return fake.received.size() == 3; }, 5s, ProcessEvents));
    EXPECT_EQ(fake.actions.value(0), QStringLiteral("default"));
    WaitFor([] { return false; }, 200ms, ProcessEvents); // the id comes back

    emitSignal("ActionInvoked", {8u, QStringLiteral("default")}); // another program's
    emitSignal("ActionInvoked", {7u, QStringLiteral("other")});
    WaitFor([] { return false; }, 300ms, ProcessEvents);
    EXPECT_TRUE(tokens.isEmpty());
    EXPECT_FALSE(program.isActiveWindow());

    emitSignal("ActivationToken", {7u, QStringLiteral("token-of-the-click")});
    emitSignal("ActionInvoked", {7u, QStringLiteral("default")});
    ASSERT_TRUE(WaitFor([&] { return !tokens.isEmpty(); }, 5s, ProcessEvents));
    EXPECT_EQ(tokens, QStringList{QStringLiteral("token-of-the-click")});
    EXPECT_TRUE(WaitFor([&] { return program.isActiveWindow() && !program.isMinimized(); }, 5s, ProcessEvents));

    // The next capture's notification takes the place of this one.
    notice.Notify(QString::fromUtf8("抓图完成"), QStringLiteral("again"), [] {});
    ASSERT_TRUE(WaitFor([&] { return fake.received.size() == 6; }, 5s, ProcessEvents));
    EXPECT_EQ(fake.replaced, 7u);

    server.unregisterService(iface);
    QDBusConnection::disconnectFromBus(QStringLiteral("fake2"));
}

} // namespace

#include "capturenotice_test.moc"
