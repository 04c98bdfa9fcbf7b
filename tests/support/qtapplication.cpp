#include "qtapplication.h"

#include <thread>

#include <QApplication>
#include <QElapsedTimer>

namespace tilmaktest {

std::shared_ptr<void> WidgetsApplication(int& argc, char** argv)
{
    return std::make_shared<QApplication>(argc, argv);
}

std::shared_ptr<void> CoreApplication(int& argc, char** argv)
{
    return std::make_shared<QCoreApplication>(argc, argv);
}

void ProcessEvents(std::chrono::milliseconds interval)
{
    QElapsedTimer clock;
    clock.start();
    QCoreApplication::processEvents(QEventLoop::AllEvents, static_cast<int>(interval.count()));
    // processEvents returns as soon as nothing is pending: sleeping out the interval keeps a long
    // wait from spinning a core the tests' other processes need.
    const std::chrono::milliseconds spent(clock.elapsed());
    if (spent < interval)
        std::this_thread::sleep_for(interval - spent);
}

} // namespace tilmaktest
