// CQtMainWindowTimer: the main window's one-shot timers on Qt timers. A tick goes to the handler
// (the application's message filter) with the timer's id; arming a timer again replaces its
// pending tick. Ticks come from the thread's event loop, whichever loop runs, modal ones included.
#pragma once

#include <functional>
#include <map>

#include <QObject>

#include "platform/mainwindowtimer.h"

class QTimer;

class CQtMainWindowTimer : public QObject, public IMainWindowTimer {
public:
    using Handler = std::function<void(int id)>;

    explicit CQtMainWindowTimer(QObject* pParent = nullptr);
    ~CQtMainWindowTimer() override;

    void SetHandler(Handler handler) { m_handler = std::move(handler); }

    void SetTimer(int id, unsigned elapseMs) override;
    void KillTimer(int id) override;
    bool IsArmed(int id) const;

private:
    std::map<int, QTimer*> m_timers; // children of this object, one per id ever armed
    Handler m_handler;
};
