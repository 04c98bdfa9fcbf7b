#include "platform/portal/portalshortcuts.h"

#include <unistd.h>

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>

#include "platform/portal/portalrequest.h"
#include "platform/wayland/keycombo.h"

namespace {

const QString kGlobalShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// One shortcut as the portal takes and gives them: its id and its properties.
struct ShortcutEntry {
    QString id;
    QVariantMap properties;
};

} // namespace

Q_DECLARE_METATYPE(ShortcutEntry)

namespace {

QDBusArgument& operator<<(QDBusArgument& arg, const ShortcutEntry& entry)
{
    arg.beginStructure();
    arg << entry.id << entry.properties;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, ShortcutEntry& entry)
{
    arg.beginStructure();
    arg >> entry.id >> entry.properties;
    arg.endStructure();
    return arg;
}

// The shortcuts in the results of a request (a(sa{sv})).
QList<ShortcutEntry> ReadShortcuts(const QVariant& value)
{
    QList<ShortcutEntry> entries;
    if (value.canConvert<QDBusArgument>())
        value.value<QDBusArgument>() >> entries;
    else if (value.canConvert<QList<ShortcutEntry>>())
        entries = value.value<QList<ShortcutEntry>>();
    return entries;
}

} // namespace

CPortalShortcuts::CPortalShortcuts() : m_bus(QDBusConnection::sessionBus()) {}

CPortalShortcuts::~CPortalShortcuts()
{
    Close();
}

void CPortalShortcuts::Close()
{
    if (m_session.isEmpty())
        return;
    m_bus.disconnect(kPortalService, kPortalPath, kGlobalShortcuts, QStringLiteral("Activated"), this,
                     SLOT(OnActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    m_bus.call(QDBusMessage::createMethodCall(kPortalService, m_session,
                                              QStringLiteral("org.freedesktop.portal.Session"),
                                              QStringLiteral("Close")),
               QDBus::Block, 2000);
    m_session.clear();
}

std::unique_ptr<CPortalShortcuts> CPortalShortcuts::Create(const std::vector<Key>& keys, int timeoutMs,
                                                           std::string* pDetail)
{
    qDBusRegisterMetaType<ShortcutEntry>();
    qDBusRegisterMetaType<QList<ShortcutEntry>>();
    std::unique_ptr<CPortalShortcuts> service(new CPortalShortcuts());
    QDBusConnection& bus = service->m_bus;
    if (!bus.isConnected()) {
        *pDetail = "no session bus";
        return nullptr;
    }
    // Version 1 is the interface as first published; an older frontend does not have it at all.
    const uint version = PortalProperty(bus, kGlobalShortcuts, QStringLiteral("version")).toUInt();
    if (version < 1) {
        *pDetail = "the portal has no global shortcuts";
        return nullptr;
    }
    int counter = 0;
    PortalAnswer answer =
        PortalRequest(bus, kGlobalShortcuts, QStringLiteral("CreateSession"), {},
                      {{QStringLiteral("session_handle_token"), QStringLiteral("tilmak%1_keys").arg(::getpid())}},
                      timeoutMs, counter);
    // A frontend without a backend for the interface answers here with a failure.
    if (answer.outcome != PortalOutcome::Started) {
        *pDetail = answer.detail;
        return nullptr;
    }
    service->m_session = PortalObjectPathText(answer.results.value(QStringLiteral("session_handle")));
    if (service->m_session.isEmpty()) {
        *pDetail = "CreateSession: no session handle";
        return nullptr;
    }
    // Heard from before the keys are bound: a key pressed at once is not lost.
    bus.connect(kPortalService, kPortalPath, kGlobalShortcuts, QStringLiteral("Activated"), service.get(),
                SLOT(OnActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));

    QList<ShortcutEntry> wanted;
    for (const Key& key : keys) {
        QVariantMap properties{{QStringLiteral("description"), QString::fromStdString(key.description)}};
        const std::string trigger = key.vk ? ShortcutsTrigger(key.modifiers, key.vk) : std::string();
        if (!trigger.empty())
            properties.insert(QStringLiteral("preferred_trigger"), QString::fromStdString(trigger));
        wanted.push_back({QString::fromStdString(key.name), properties});
        service->m_ids[key.name] = key.id;
    }
    answer = PortalRequest(
        bus, kGlobalShortcuts, QStringLiteral("BindShortcuts"),
        {QVariant::fromValue(QDBusObjectPath(service->m_session)), QVariant::fromValue(wanted), QString()}, {},
        timeoutMs, counter);
    if (answer.outcome != PortalOutcome::Started) {
        *pDetail = answer.detail;
        return nullptr;
    }
    // The desktop's answer lists the keys it bound, each with how it is pressed.
    for (const ShortcutEntry& entry : ReadShortcuts(answer.results.value(QStringLiteral("shortcuts")))) {
        const auto it = service->m_ids.find(entry.id.toStdString());
        if (it == service->m_ids.end())
            continue;
        QString how = entry.properties.value(QStringLiteral("trigger_description")).toString();
        if (how.isEmpty())
            how = entry.id;
        service->m_triggers[it->second] = how.toStdString();
    }
    if (service->m_triggers.empty()) {
        *pDetail = "BindShortcuts: the desktop bound none of the keys";
        return nullptr;
    }
    pDetail->clear();
    return service;
}

int CPortalShortcuts::RegisterHotKey(int id, int, int)
{
    if (!m_triggers.count(id) || m_registered.count(id))
        return 0;
    m_registered.insert(id);
    return 1;
}

void CPortalShortcuts::UnregisterHotKey(int id)
{
    m_registered.erase(id);
}

std::string CPortalShortcuts::GetTrigger(int id) const
{
    const auto it = m_triggers.find(id);
    return it == m_triggers.end() ? std::string() : it->second;
}

void CPortalShortcuts::OnActivated(const QDBusObjectPath& session, const QString& shortcut, qulonglong,
                                   const QVariantMap&)
{
    // The signal goes to every client of the portal; only our session's keys are ours.
    if (session.path() != m_session)
        return;
    const auto it = m_ids.find(shortcut.toStdString());
    if (it == m_ids.end() || !m_registered.count(it->second) || !m_handler)
        return;
    // A copy: the handler may replace itself (a nested event loop, a page closing).
    const Handler handler = m_handler;
    handler(it->second);
}
