#include "platform/sessionfacts.h"

#include <cstdlib>

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include "platform/wayland/swayipc.h"

namespace {

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

SessionFacts ReadSessionFacts()
{
    SessionFacts facts;
    facts.forced = Env("TILMAK_PLATFORM");
    facts.waylandDisplay = Env("WAYLAND_DISPLAY");
    facts.sessionType = Env("XDG_SESSION_TYPE");
    facts.currentDesktop = Env("XDG_CURRENT_DESKTOP");
    facts.x11Display = Env("DISPLAY");
    if (!facts.forced.empty() || (facts.waylandDisplay.empty() && facts.sessionType != "wayland"))
        return facts;

    CSwayIpc sway;
    facts.bSwayAnswers = sway.Connect(Env("SWAYSOCK"));

    // A connection of its own, closed again: the program's later use of the bus starts afresh.
    const QString name = QStringLiteral("tilmak-session-probe");
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        if (bus.isConnected()) {
            QDBusConnectionInterface* pBus = bus.interface();
            facts.bKWinOnBus = pBus->isServiceRegistered(QStringLiteral("org.kde.KWin"));
            const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");
            facts.bPortalOnBus =
                pBus->isServiceRegistered(portal) || pBus->activatableServiceNames().value().contains(portal);
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return facts;
}
