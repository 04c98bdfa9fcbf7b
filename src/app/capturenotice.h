// Telling the user that an automatic capture has ended, while the map program is in front: a
// desktop notification through the session bus's notification service
// (org.freedesktop.Notifications) with the capture's summary. A click on it (its default action)
// brings the program back: the service hands the click's activation token with it where it has one,
// which lets a Wayland desktop raise a window that does not have the focus. Where there is no
// session bus, no such service, or it refuses, the fallback runs instead (the program beeps). The
// calls never block: the answers come through the event loop.
#pragma once

#include <functional>

#include <QDBusConnection>
#include <QObject>
#include <QString>

class CCaptureNotice : public QObject {
    Q_OBJECT
public:
    explicit CCaptureNotice(const QDBusConnection& bus, QObject* pParent = nullptr);

    // title: the notification's one-line summary; body: the capture's summary, a sentence a line.
    // It takes the place of the one shown before, if that is still up. fallback: run once when the
    // notification did not get through.
    void Notify(const QString& title, const QString& body, std::function<void()> fallback);

    // Run when the user clicks the notification; token: the desktop's activation token for the
    // click, empty where the service gave none.
    std::function<void(const QString& token)> onActivated;

private slots:
    void OnActivationToken(uint id, const QString& token);
    void OnActionInvoked(uint id, const QString& action);
    void OnClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    bool m_bListening = false;
    uint m_nId = 0;  // the notification on screen, 0 for none
    QString m_token; // handed for it just before its action
};
