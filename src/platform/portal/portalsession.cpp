#include "platform/portal/portalsession.h"

#include <unistd.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>

namespace {

const QString kRemoteDesktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
const QString kScreenCast = QStringLiteral("org.freedesktop.portal.ScreenCast");

// Device and source types, and the modes, as the portal numbers them.
constexpr uint kDevicePointer = 2;
constexpr uint kSourceMonitor = 1;
constexpr uint kCursorHidden = 1;
constexpr uint kPersistUntilRevoked = 2;
// A request the portal answers without asking anybody.
constexpr int kQuickTimeoutMs = 30000;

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

// The restore token to offer at the next start. The portal takes an offered token once: a started
// session gives the one that replaces it (none where the user or the desktop would not remember).
// The user's "no", or a session without the pointer the program cannot use, forgets it (offered
// or not), so that no older consent overrides the newer refusal and the next start asks afresh. A
// portal that failed after the token was offered may have spent it, or failed on it: it goes too,
// at the cost of one dialog, rather than fail every start after. Otherwise it stays as it was: a
// dialog left unanswered, a start that never offered it (no portal, an older one, an error before).
std::string NextRestoreToken(const std::string& offered, bool bOffered, PortalOutcome outcome, const std::string& given)
{
    switch (outcome) {
    case PortalOutcome::Started:
        return bOffered || !given.empty() ? given : offered;
    case PortalOutcome::Refused:
    case PortalOutcome::NoPointer:
        return std::string();
    case PortalOutcome::Failed:
        return bOffered ? std::string() : offered;
    case PortalOutcome::NoPortal:
    case PortalOutcome::NoAnswer:
        break;
    }
    return offered;
}

} // namespace

struct CPortalSession::Impl {
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusObjectPath session;
    int counter = 0;

    // Makes a portal request and waits for its answer.
    PortalAnswer Request(const QString& iface, const QString& method, QList<QVariant> args, QVariantMap options,
                         int timeoutMs)
    {
        return PortalRequest(bus, iface, method, std::move(args), std::move(options), timeoutMs, counter);
    }

    bool Call(const QString& method, const QList<QVariant>& args)
    {
        if (session.path().isEmpty())
            return false;
        QDBusMessage message = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kRemoteDesktop, method);
        message.setArguments(args);
        const QDBusMessage reply = bus.call(message, QDBus::Block, kQuickTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
        ++refusedInput;
        lastInputError = (reply.errorName() + QStringLiteral(": ") + reply.errorMessage()).toStdString();
        return false;
    }
    int refusedInput = 0;
    std::string lastInputError;

    void Close()
    {
        if (!session.path().isEmpty())
            bus.call(QDBusMessage::createMethodCall(kPortalService, session.path(),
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
            const uint devices = PortalProperty(bus, kRemoteDesktop, QStringLiteral("AvailableDeviceTypes")).toUInt();
            const uint sources = PortalProperty(bus, kScreenCast, QStringLiteral("AvailableSourceTypes")).toUInt();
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
                                                      PortalStartReport* pReport)
{
    auto impl = std::make_unique<Impl>();
    *pReport = PortalStartReport();
    pReport->nextToken = restoreToken;
    if (!impl->bus.isConnected()) {
        pReport->detail = "no session bus";
        return nullptr;
    }
    const uint version = PortalProperty(impl->bus, kRemoteDesktop, QStringLiteral("version")).toUInt();
    if (version == 0) {
        pReport->detail = "the portal has no remote desktop";
        return nullptr;
    }
    bool bOffered = false; // whether the portal saw the token
    auto end = [&](PortalOutcome outcome, std::string detail, const std::string& given) {
        pReport->outcome = outcome;
        // The token stands for the user's consent: it stays out of anything shown or logged,
        // also where the portal names it in an error.
        const std::string hidden = "(restore token)";
        if (!restoreToken.empty())
            for (std::size_t at = detail.find(restoreToken); at != std::string::npos;
                 at = detail.find(restoreToken, at + hidden.size()))
                detail.replace(at, restoreToken.size(), hidden);
        pReport->detail = std::move(detail);
        pReport->nextToken = NextRestoreToken(restoreToken, bOffered, outcome, given);
    };
    auto fail = [&](const PortalAnswer& answer) {
        end(answer.outcome, answer.detail, std::string());
        return nullptr;
    };

    PortalAnswer answer = impl->Request(
        kRemoteDesktop, QStringLiteral("CreateSession"), {},
        {{QStringLiteral("session_handle_token"), QStringLiteral("tilmak%1").arg(::getpid())}}, kQuickTimeoutMs);
    if (answer.outcome != PortalOutcome::Started)
        return fail(answer);
    impl->session = QDBusObjectPath(PortalObjectPathText(answer.results.value(QStringLiteral("session_handle"))));
    const QVariant session = QVariant::fromValue(impl->session);

    // The remote desktop remembers the user's answer only from version 2 on; the screen cast's own
    // persist options are not for a remote desktop's session.
    QVariantMap devices{{QStringLiteral("types"), QVariant::fromValue<uint>(kDevicePointer)}};
    if (version >= 2) {
        devices.insert(QStringLiteral("persist_mode"), QVariant::fromValue<uint>(kPersistUntilRevoked));
        if (!restoreToken.empty()) {
            devices.insert(QStringLiteral("restore_token"), QString::fromStdString(restoreToken));
            bOffered = true;
        }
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

    // The dialog: the user picks the monitor and allows the remote interaction (none where the
    // token restores an earlier answer).
    answer = impl->Request(kRemoteDesktop, QStringLiteral("Start"), {session, QString()}, {}, dialogTimeoutMs);
    if (answer.outcome != PortalOutcome::Started)
        return fail(answer);
    const std::string given = answer.results.value(QStringLiteral("restore_token")).toString().toStdString();
    if (!(answer.results.value(QStringLiteral("devices")).toUInt() & kDevicePointer)) {
        end(PortalOutcome::NoPointer, "the pointer was not granted", given);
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
        end(PortalOutcome::Failed, "the session shares no stream", given);
        return nullptr;
    }
    auto result = std::unique_ptr<CPortalSession>(new CPortalSession(std::move(impl)));
    result->m_stream = stream;
    end(PortalOutcome::Started, std::string(), given);
    return result;
}

void CPortalSession::Close()
{
    m_impl->Close();
}

int CPortalSession::OpenPipeWireRemote()
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(kPortalService, kPortalPath, kScreenCast, QStringLiteral("OpenPipeWireRemote"));
    message.setArguments({QVariant::fromValue(m_impl->session), QVariantMap()});
    const QDBusMessage reply = m_impl->bus.call(message, QDBus::Block, kQuickTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return -1;
    const auto fd = reply.arguments().front().value<QDBusUnixFileDescriptor>();
    return fd.isValid() ? ::dup(fd.fileDescriptor()) : -1;
}

int CPortalSession::GetRefusedInput(std::string* pLastError) const
{
    if (pLastError)
        *pLastError = m_impl->lastInputError;
    return m_impl->refusedInput;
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
