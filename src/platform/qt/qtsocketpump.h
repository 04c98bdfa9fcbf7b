// CQtSocketPump: hands a service's events to it from the thread's Qt event loop: it watches the
// service's socket, and before the loop goes to sleep it asks whether the service still holds
// events it read earlier (which would leave the socket quiet). Every event loop of the thread
// pumps, so hotkeys work while a modal sheet runs.
#pragma once

#include <QObject>

class IEventSource;
class QSocketNotifier;

class CQtSocketPump : public QObject {
public:
    // The source must outlive the pump. Needs the thread's event dispatcher (an application).
    explicit CQtSocketPump(IEventSource& source, QObject* pParent = nullptr);
    ~CQtSocketPump() override;

private:
    IEventSource& m_source;
    QSocketNotifier* m_pNotifier = nullptr;
};
