// Answering a modal window from inside its own event loop: the test schedules what to do with
// the next modal window of a type, and the action runs once that window is up.
#pragma once

#include <functional>

#include <QApplication>
#include <QTimer>
#include <QWidget>

template <typename Window>
void WhenModal(std::function<void(Window*)> action)
{
    auto* pTimer = new QTimer;
    pTimer->setInterval(5);
    auto tries = std::make_shared<int>(0);
    QObject::connect(pTimer, &QTimer::timeout, [pTimer, action, tries] {
        auto* pWindow = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (!pWindow || !pWindow->isVisible()) {
            if (++*tries > 2000) // ten seconds: give up rather than hang the test
                pTimer->deleteLater();
            return;
        }
        pTimer->stop();
        pTimer->deleteLater();
        action(pWindow);
    });
    pTimer->start();
}
