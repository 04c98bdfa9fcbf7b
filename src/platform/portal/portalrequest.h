// One request to the desktop portal: a method call whose answer comes later, as the Response
// signal of a request object the portal makes for it (after the user answered a dialog, when the
// desktop shows one). Also a property of the portal. Both wait, the request in a local event loop
// (the answer arrives as a D-Bus signal).
#pragma once

#include <string>

#include <QDBusConnection>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

enum class PortalOutcome {
    Started,
    NoPortal,  // no portal, or it lacks the remote desktop or the monitor screen cast
    Refused,   // the user declined in the dialog
    NoPointer, // shared the screen but not the pointer
    Failed,    // the portal or desktop failed; see the error
    NoAnswer,  // the dialog was not answered in time
};

struct PortalAnswer {
    PortalOutcome outcome = PortalOutcome::Failed;
    std::string detail; // technical, untranslated: the method and what went wrong
    QVariantMap results;
};

inline const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// Calls iface.method(args..., options) on the portal and waits up to timeoutMs for its answer
// (a call the portal itself does not answer fails after a fixed 30 s). options gets the request's
// handle token, made unique with counter.
PortalAnswer PortalRequest(QDBusConnection& bus, const QString& iface, const QString& method, QList<QVariant> args,
                           QVariantMap options, int timeoutMs, int& counter);

// A property of the portal's interface iface; invalid when the portal or the property is absent.
QVariant PortalProperty(QDBusConnection& bus, const QString& iface, const QString& name);

// An object path the portal gives in its results, which some versions send as a string.
QString PortalObjectPathText(const QVariant& value);
