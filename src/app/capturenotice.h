// Telling the user that an automatic capture has ended, while the map program is in front: a
// desktop notification through the session bus's notification service
// (org.freedesktop.Notifications) with the capture's summary. Where there is no session bus, no
// such service, or it refuses, the fallback runs instead (the program beeps). The call never
// blocks: the answer comes through the event loop.
#pragma once

#include <functional>

#include <QDBusConnection>
#include <QString>

// title: the notification's one-line summary; body: the capture's summary, a sentence a line.
// fallback: run once when the notification did not get through.
void NotifyCaptureEnded(const QDBusConnection& bus, const QString& title, const QString& body,
                        std::function<void()> fallback);
