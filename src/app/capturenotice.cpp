#include "app/capturenotice.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace {

const char* const kService = "org.freedesktop.Notifications";
const char* const kPath = "/org/freedesktop/Notifications";
// How long the service has to answer before the fallback runs.
constexpr int kAnswerTimeoutMs = 3000;

} // namespace

void NotifyCaptureEnded(const QDBusConnection& bus, const QString& title, const QString& body,
                        std::function<void()> fallback)
{
    if (!bus.isConnected()) {
        if (fallback)
            fallback();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                       QLatin1String(kService), QStringLiteral("Notify"));
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (-1: the
    // service's own).
    call << QStringLiteral("tilmak") << 0u << QStringLiteral("tilmak") << title << body << QStringList()
         << QVariantMap() << -1;
    QDBusConnection connection(bus);
    auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(call, kAnswerTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [fallback](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<unsigned> reply = *w;
        if (reply.isError() && fallback)
            fallback();
        w->deleteLater();
    });
}
