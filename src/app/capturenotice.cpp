#include "app/capturenotice.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include "framework/uilanguage.h"

namespace {

const char* const kService = "org.freedesktop.Notifications";
const char* const kPath = "/org/freedesktop/Notifications";
// How long the service has to answer before the fallback runs.
constexpr int kAnswerTimeoutMs = 3000;

} // namespace

CCaptureNotice::CCaptureNotice(const QDBusConnection& bus, QObject* pParent) : QObject(pParent), m_bus(bus) {}

void CCaptureNotice::Notify(const QString& title, const QString& body, std::function<void()> fallback)
{
    if (!m_bus.isConnected()) {
        if (fallback)
            fallback();
        return;
    }
    if (!m_bListening) {
        const QString service = QLatin1String(kService);
        const QString path = QLatin1String(kPath);
        m_bus.connect(service, path, service, QStringLiteral("ActivationToken"), this,
                      SLOT(OnActivationToken(uint, QString)));
        m_bus.connect(service, path, service, QStringLiteral("ActionInvoked"), this,
                      SLOT(OnActionInvoked(uint, QString)));
        m_bus.connect(service, path, service, QStringLiteral("NotificationClosed"), this, SLOT(OnClosed(uint, uint)));
        m_bListening = true;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                       QLatin1String(kService), QStringLiteral("Notify"));
    // The default action is the click on the notification itself; its label shows only where the
    // service lists actions as buttons. The desktop entry lets the service name and show us.
    const QStringList actions{QStringLiteral("default"), Tr::tr("显示抓图窗口")};
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("tilmak")}};
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (-1: the
    // service's own).
    call << QStringLiteral("tilmak") << m_nId << QStringLiteral("tilmak") << title << body << actions << hints << -1;
    m_token.clear();
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kAnswerTimeoutMs));
    QPointer<CCaptureNotice> self(this);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [self, fallback](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError()) {
            if (fallback)
                fallback();
        } else if (self) {
            self->m_nId = reply.value();
        }
        w->deleteLater();
    });
}

void CCaptureNotice::OnActivationToken(uint id, const QString& token)
{
    if (id != 0 && id == m_nId)
        m_token = token;
}

void CCaptureNotice::OnActionInvoked(uint id, const QString& action)
{
    if (id == 0 || id != m_nId || action != QLatin1String("default"))
        return;
    const QString token = std::exchange(m_token, QString());
    if (onActivated)
        onActivated(token);
}

void CCaptureNotice::OnClosed(uint id, uint)
{
    // A closed notification's id may be given to another program's next one.
    if (id != 0 && id == m_nId) {
        m_nId = 0;
        m_token.clear();
    }
}
