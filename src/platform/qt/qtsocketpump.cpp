#include "platform/qt/qtsocketpump.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>

#include "platform/eventsource.h"

CQtSocketPump::CQtSocketPump(IEventSource& source, QObject* pParent) : QObject(pParent), m_source(source)
{
    m_pNotifier = new QSocketNotifier(source.GetFileDescriptor(), QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, [this] { m_source.ProcessPendingEvents(); });
    if (QAbstractEventDispatcher* pDispatcher = QAbstractEventDispatcher::instance()) {
        connect(pDispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (m_source.HasQueuedEvents())
                m_source.ProcessPendingEvents();
        });
    }
}

CQtSocketPump::~CQtSocketPump() = default;
