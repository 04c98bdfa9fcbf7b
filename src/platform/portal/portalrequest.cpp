#include "platform/portal/portalrequest.h"

#include <unistd.h>

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

namespace {

// A call the portal answers without asking anybody.
constexpr int kQuickTimeoutMs = 30000;

} // namespace

// Receives one request's answer, the Response signal of its request object.
class CPortalResponse : public QObject {
    Q_OBJECT
public:
    QEventLoop loop;
    bool answered = false;
    uint code = 2;
    QVariantMap results;

public Q_SLOTS:
    void OnResponse(uint responseCode, const QVariantMap& responseResults)
    {
        answered = true;
        code = responseCode;
        results = responseResults;
        loop.quit();
    }
};

PortalAnswer PortalRequest(QDBusConnection& bus, const QString& iface, const QString& method, QList<QVariant> args,
                           QVariantMap options, int timeoutMs, int& counter)
{
    const QString token = QStringLiteral("tilmak%1_%2").arg(::getpid()).arg(++counter);
    options.insert(QStringLiteral("handle_token"), token);
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    CPortalResponse response;
    const QString requestIface = QStringLiteral("org.freedesktop.portal.Request");
    const QString signal = QStringLiteral("Response");
    // Subscribed before the call, so that an answer given at once is not missed.
    bus.connect(kPortalService, path, requestIface, signal, &response, SLOT(OnResponse(uint, QVariantMap)));
    QDBusMessage message = QDBusMessage::createMethodCall(kPortalService, kPortalPath, iface, method);
    args << options;
    message.setArguments(args);
    const QDBusMessage reply = bus.call(message, QDBus::Block, kQuickTimeoutMs);
    PortalAnswer answer;
    if (reply.type() != QDBusMessage::ReplyMessage) {
        answer.detail = (method + QStringLiteral(": ") + reply.errorMessage()).toStdString();
    } else {
        if (!response.answered) {
            QTimer::singleShot(timeoutMs, &response.loop, &QEventLoop::quit);
            response.loop.exec();
        }
        if (!response.answered) {
            answer.outcome = PortalOutcome::NoAnswer;
            answer.detail = (method + QStringLiteral(": no answer")).toStdString();
        } else if (response.code == 0) {
            answer.outcome = PortalOutcome::Started;
            answer.results = response.results;
        } else {
            answer.outcome = response.code == 1 ? PortalOutcome::Refused : PortalOutcome::Failed;
            answer.detail = (method + QStringLiteral(": response %1").arg(response.code)).toStdString();
        }
    }
    bus.disconnect(kPortalService, path, requestIface, signal, &response, SLOT(OnResponse(uint, QVariantMap)));
    return answer;
}

QVariant PortalProperty(QDBusConnection& bus, const QString& iface, const QString& name)
{
    QDBusMessage message = QDBusMessage::createMethodCall(
        kPortalService, kPortalPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    message << iface << name;
    const QDBusMessage reply = bus.call(message, QDBus::Block, kQuickTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().front().value<QDBusVariant>().variant();
}

QString PortalObjectPathText(const QVariant& value)
{
    if (value.canConvert<QDBusObjectPath>() && value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

#include "portalrequest.moc"
