// The main window of a test that runs a whole automatic capture on a real or simulated desktop:
// the capture ends by bringing the main window to the front, which here ends the test's event
// loop and is counted.
#pragma once

#include <QEventLoop>

#include "platform/mainwindow.h"

class CEndOfCapture : public IMainWindow {
public:
    explicit CEndOfCapture(QEventLoop& loop) : m_loop(loop) {}
    void BringToFront() override
    {
        ++m_nCount;
        m_loop.quit();
    }
    int m_nCount = 0;

private:
    QEventLoop& m_loop;
};
