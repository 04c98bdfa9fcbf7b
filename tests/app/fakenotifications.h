// A desktop notification service of a test's own, on a session bus (the tests that use it run
// under dbus-run-session): it keeps what each notification asked to show.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList received; // app name, summary, body of each call
public slots:
    unsigned Notify(const QString& app, unsigned, const QString&, const QString& summary, const QString& body,
                    const QStringList&, const QVariantMap&, int)
    {
        received << app << summary << body;
        return 7;
    }
};

// The service registered on a connection of its own, as the desktop's would be; gone with the
// object.
class FakeNotificationService {
public:
    FakeNotificationService()
        : m_server(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake")))
    {
        m_bRegistered = m_server.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &fake,
                                                QDBusConnection::ExportAllSlots) &&
                        m_server.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    ~FakeNotificationService()
    {
        m_server.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake"));
    }
    bool IsRegistered() const { return m_bRegistered; }

    FakeNotifications fake;

private:
    QDBusConnection m_server;
    bool m_bRegistered = false;
};
