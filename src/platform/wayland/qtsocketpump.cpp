#include "platform/wayland/qtsocketpump.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>

CQtSocketPump::CQtSocketPump(int fd, std::function<void()> process, std::function<bool()> hasQueued, QObject* pParent)
    : QObject(pParent), m_process(std::move(process)), m_hasQueued(std::move(hasQueued))
{
    m_pNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, [this] { m_process(); });
    if (!m_hasQueued)
        return;
    if (QAbstractEventDispatcher* pDispatcher = QAbstractEventDispatcher::instance()) {
        connect(pDispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (m_hasQueued())
                m_process();
        });
    }
}

CQtSocketPump::~CQtSocketPump() = default;
