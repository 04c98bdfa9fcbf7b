// CQtSocketPump: hands a service's events to it from the thread's Qt event loop: it watches the
// service's socket, and before the loop goes to sleep it asks whether the service still holds
// events it read earlier (which would leave the socket quiet). Every event loop of the thread
// pumps, so hotkeys work while a modal sheet runs.
#pragma once

#include <functional>

#include <QObject>

class QSocketNotifier;

class CQtSocketPump : public QObject {
public:
    // process: handles what has arrived; hasQueued (optional): whether events wait unhandled.
    // Needs the thread's event dispatcher (an application).
    CQtSocketPump(int fd, std::function<void()> process, std::function<bool()> hasQueued = {},
                  QObject* pParent = nullptr);
    ~CQtSocketPump() override;

private:
    std::function<void()> m_process;
    std::function<bool()> m_hasQueued;
    QSocketNotifier* m_pNotifier = nullptr;
};
