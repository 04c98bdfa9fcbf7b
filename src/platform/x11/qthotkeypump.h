// CQtHotKeyPump: hands the X11 hotkeys' events to the service from the thread's Qt event loop.
// It watches the service's socket, and before the loop goes to sleep it also empties Xlib's
// queue, where a round trip (a registration, say) may have left events without the socket
// waking anyone. Every event loop of the thread pumps, so hotkeys work while a modal sheet runs.
#pragma once

#include <QObject>

class CX11HotKeyService;
class QSocketNotifier;

class CQtHotKeyPump : public QObject {
public:
    // The service must outlive the pump. Needs the thread's event dispatcher (an application).
    explicit CQtHotKeyPump(CX11HotKeyService& service, QObject* pParent = nullptr);
    ~CQtHotKeyPump() override;

private:
    CX11HotKeyService& m_service;
    QSocketNotifier* m_pNotifier = nullptr;
};
