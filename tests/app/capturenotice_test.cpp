// The notification at a capture's end, on a private session bus (the test runs under
// dbus-run-session): a notification service of the test's own receives the summary; without the
// service, or without a bus, the fallback runs.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include "app/capturenotice.h"
#include "fakenotifications.h"
#include "qtapplication.h"
#include "waitfor.h"

using namespace std::chrono_literals;
using tilmaktest::ProcessEvents;
using tilmaktest::WaitFor;

namespace {

TEST(CaptureNotice, TheServiceGetsTheSummaryOrTheFallbackRuns)
{
    QDBusConnection client = QDBusConnection::sessionBus();
    ASSERT_TRUE(client.isConnected()) << "no session bus: run through ctest (dbus-run-session)";
    const QString body =
        QString::fromUtf8("共 9 幅：已核对 8，已校正 0，未核对 0，未稳定 0，失败 0。\n地图在宽度 1900 处到头。");

    // No notification service on the bus yet: the fallback.
    int fallbacks = 0;
    NotifyCaptureEnded(client, QStringLiteral("done"), body, [&] { ++fallbacks; });
    EXPECT_TRUE(WaitFor([&] { return fallbacks == 1; }, 5s, ProcessEvents));

    // A service of its own, on a connection of its own, as the desktop's would be.
    {
        FakeNotificationService service;
        ASSERT_TRUE(service.IsRegistered());
        FakeNotifications& fake = service.fake;
        fallbacks = 0;
        NotifyCaptureEnded(client, QString::fromUtf8("抓图完成"), body, [&] { ++fallbacks; });
        ASSERT_TRUE(WaitFor([&] { return fake.received.size() == 3; }, 5s, ProcessEvents));
        EXPECT_EQ(fake.received, (QStringList{QStringLiteral("tilmak"), QString::fromUtf8("抓图完成"), body}));
        WaitFor([] { return false; }, 200ms, ProcessEvents); // the answer arrives; no fallback for it
        EXPECT_EQ(fallbacks, 0);
    }

    // No bus at all.
    fallbacks = 0;
    NotifyCaptureEnded(QDBusConnection(QStringLiteral("none")), QStringLiteral("done"), body, [&] { ++fallbacks; });
    EXPECT_EQ(fallbacks, 1);
}

} // namespace
