#include "platform/portal/portalsession.h"

#include <unistd.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <QVariantMap>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kRemoteDesktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
const QString kScreenCast = QStringLiteral("org.freedesktop.portal.ScreenCast");

// Device and source types, and the modes, as the portal numbers them.
constexpr uint kDevicePointer = 2;
constexpr uint kSourceMonitor = 1;
constexpr uint kCursorHidden = 1;
constexpr uint kPersistUntilRevoked = 2;
// A request the portal answers without asking anybody.
constexpr int kQuickTimeoutMs = 30000;

QVariant GetProperty(QDBusConnection& bus, const QString& iface, const QString& name)
{
    QDBusMessage message = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    message << iface << name;
    const QDBusMessage reply = bus.call(message, QDBus::Block, kQuickTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().front().value<QDBusVariant>().variant();
}

// A pair of integers, as the portal gives a stream's position and size.
bool ReadPair(const QVariant& value, int& a, int& b)
{
    if (!value.canConvert<QDBusArgument>())
        return false;
    const QDBusArgument arg = value.value<QDBusArgument>();
    arg.beginStructure();
    arg >> a >> b;
    arg.endStructure();
    return true;
}

QString ObjectPathText(const QVariant& value)
{
    if (value.canConvert<QDBusObjectPath>() && value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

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

struct CPortalSession::Impl {
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusObjectPath session;
    int counter = 0;

    struct Answer {
        PortalOutcome outcome = PortalOutcome::Failed;
        std::string detail;
        QVariantMap results;
    };

    // Makes a portal request and waits for its answer.
    Answer Request(const QString& iface, const QString& method, QList<QVariant> args, QVariantMap options,
                   int timeoutMs)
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
        bus.connect(kService, path, requestIface, signal, &response, SLOT(OnResponse(uint, QVariantMap)));
        QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, iface, method);
        args << options;
        message.setArguments(args);
        const QDBusMessage reply = bus.call(message, QDBus::Block, kQuickTimeoutMs);
        Answer answer;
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
        bus.disconnect(kService, path, requestIface, signal, &response, SLOT(OnResponse(uint, QVariantMap)));
        return answer;
    }

    bool Call(const QString& method, const QList<QVariant>& args)
    {
        if (session.path().isEmpty())
            return false;
        QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kRemoteDesktop, method);
        message.setArguments(args);
        return bus.call(message, QDBus::Block, kQuickTimeoutMs).type() == QDBusMessage::ReplyMessage;
    }

    void Close()
    {
        if (!session.path().isEmpty())
            bus.call(QDBusMessage::createMethodCall(kService, session.path(),
                                                    QStringLiteral("org.freedesktop.portal.Session"),
                                                    QStringLiteral("Close")),
                     QDBus::Block, 2000);
        session = QDBusObjectPath();
    }

    ~Impl() { Close(); }
};

bool CPortalSession::PortalOffersRemoteDesktop(std::string* pDetail)
{
    const QString name = QStringLiteral("tilmak-portal-probe");
    bool bOffers = false;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        if (!bus.isConnected()) {
            *pDetail = "no session bus";
        } else {
            const uint devices = GetProperty(bus, kRemoteDesktop, QStringLiteral("AvailableDeviceTypes")).toUInt();
            const uint sources = GetProperty(bus, kScreenCast, QStringLiteral("AvailableSourceTypes")).toUInt();
            bOffers = (devices & kDevicePointer) && (sources & kSourceMonitor);
            if (!bOffers)
                *pDetail = "device types " + std::to_string(devices) + ", source types " + std::to_string(sources);
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return bOffers;
}

CPortalSession::CPortalSession(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

CPortalSession::~CPortalSession() = default;

std::unique_ptr<CPortalSession> CPortalSession::Start(const std::string& restoreToken, int dialogTimeoutMs,
                                                      PortalOutcome* pOutcome, std::string* pDetail)
{
    auto impl = std::make_unique<Impl>();
    *pOutcome = PortalOutcome::NoPortal;
    if (!impl->bus.isConnected()) {
        *pDetail = "no session bus";
        return nullptr;
    }
    const uint version = GetProperty(impl->bus, kRemoteDesktop, QStringLiteral("version")).toUInt();
    if (version == 0) {
        *pDetail = "the portal has no remote desktop";
        return nullptr;
    }
    auto fail = [&](const Impl::Answer& answer) {
        *pOutcome = answer.outcome;
        *pDetail = answer.detail;
        return nullptr;
    };

    Impl::Answer answer = impl->Request(
        kRemoteDesktop, QStringLiteral("CreateSession"), {},
        {{QStringLiteral("session_handle_token"), QStringLiteral("tilmak%1").arg(::getpid())}}, kQuickTimeoutMs);
    if (answer.outcome != PortalOutcome::Started)
        return fail(answer);
    impl->session = QDBusObjectPath(ObjectPathText(answer.results.value(QStringLiteral("session_handle"))));
    const QVariant session = QVariant::fromValue(impl->session);

    QVariantMap devices{{QStringLiteral("types"), QVariant::fromValue<uint>(kDevicePointer)}};
    if (version >= 2) { // the remote desktop remembers the user's answer only from version 2 on
        devices.insert(QStringLiteral("persist_mode"), QVariant::fromValue<uint>(kPersistUntilRevoked));
        if (!restoreToken.empty())
            devices.insert(QStringLiteral("restore_token"), QString::fromStdString(restoreToken));
    }
    answer = impl->Request(kRemoteDesktop, QStringLiteral("SelectDevices"), {session}, devices, kQuickTimeoutMs);
    if (answer.outcome != PortalOutcome::Started)
        return fail(answer);

    const QVariantMap sources{{QStringLiteral("types"), QVariant::fromValue<uint>(kSourceMonitor)},
                              {QStringLiteral("multiple"), false},
                              {QStringLiteral("cursor_mode"), QVariant::fromValue<uint>(kCursorHidden)}};
    answer = impl->Request(kScreenCast, QStringLiteral("SelectSources"), {session}, sources, kQuickTimeoutMs);
    if (answer.outcome != PortalOutcome::Started)
        return fail(answer);

    // The dialog: the user picks the monitor and allows the remote interaction.
    answer = impl->Request(kRemoteDesktop, QStringLiteral("Start"), {session, QString()}, {}, dialogTimeoutMs);
    if (answer.outcome != PortalOutcome::Started)
        return fail(answer);
    if (!(answer.results.value(QStringLiteral("devices")).toUInt() & kDevicePointer)) {
        *pOutcome = PortalOutcome::NoPointer;
        *pDetail = "the pointer was not granted";
        return nullptr;
    }
    PortalStream stream;
    bool bStream = false;
    const QVariant streams = answer.results.value(QStringLiteral("streams"));
    if (streams.canConvert<QDBusArgument>()) {
        const QDBusArgument arg = streams.value<QDBusArgument>();
        arg.beginArray();
        while (!arg.atEnd() && !bStream) {
            uint node = 0;
            QVariantMap properties;
            arg.beginStructure();
            arg >> node >> properties;
            arg.endStructure();
            stream.node = node;
            ReadPair(properties.value(QStringLiteral("position")), stream.x, stream.y);
            ReadPair(properties.value(QStringLiteral("size")), stream.width, stream.height);
            bStream = true;
        }
        arg.endArray();
    }
    if (!bStream) {
        *pOutcome = PortalOutcome::Failed;
        *pDetail = "the session shares no stream";
        return nullptr;
    }
    auto result = std::unique_ptr<CPortalSession>(new CPortalSession(std::move(impl)));
    result->m_stream = stream;
    result->m_restoreToken = answer.results.value(QStringLiteral("restore_token")).toString().toStdString();
    *pOutcome = PortalOutcome::Started;
    pDetail->clear();
    return result;
}

void CPortalSession::Close()
{
    m_impl->Close();
}

int CPortalSession::OpenPipeWireRemote()
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(kService, kPath, kScreenCast, QStringLiteral("OpenPipeWireRemote"));
    message.setArguments({QVariant::fromValue(m_impl->session), QVariantMap()});
    const QDBusMessage reply = m_impl->bus.call(message, QDBus::Block, kQuickTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return -1;
    const auto fd = reply.arguments().front().value<QDBusUnixFileDescriptor>();
    return fd.isValid() ? ::dup(fd.fileDescriptor()) : -1;
}

bool CPortalSession::PointerMotionAbsolute(double x, double y)
{
    return m_impl->Call(
        QStringLiteral("NotifyPointerMotionAbsolute"),
        {QVariant::fromValue(m_impl->session), QVariantMap(), QVariant::fromValue<uint>(m_stream.node), x, y});
}

bool CPortalSession::PointerButton(int button, bool bPressed)
{
    return m_impl->Call(QStringLiteral("NotifyPointerButton"), {QVariant::fromValue(m_impl->session), QVariantMap(),
                                                                button, QVariant::fromValue<uint>(bPressed ? 1 : 0)});
}

#include "portalsession.moc"
