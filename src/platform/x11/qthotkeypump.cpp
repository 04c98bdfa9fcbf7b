#include "platform/x11/qthotkeypump.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>

#include "platform/x11/x11hotkeys.h"

CQtHotKeyPump::CQtHotKeyPump(CX11HotKeyService& service, QObject* pParent) : QObject(pParent), m_service(service)
{
    m_pNotifier = new QSocketNotifier(service.GetFileDescriptor(), QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, [this] { m_service.ProcessPendingEvents(); });
    if (QAbstractEventDispatcher* pDispatcher = QAbstractEventDispatcher::instance()) {
        connect(pDispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (m_service.HasQueuedEvents())
                m_service.ProcessPendingEvents();
        });
    }
}

CQtHotKeyPump::~CQtHotKeyPump() = default;
