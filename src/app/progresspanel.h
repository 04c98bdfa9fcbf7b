// CProgressPanel: a small panel that shows an automatic capture's progress while the map program
// is in front: tile k of N, the row, the time taken and the time still to go, what the check of the
// last step found, and the hotkey that stops the capture. It stays above other windows, never
// takes the keyboard focus or a click (both stay with the map program), and stands wholly outside
// the capture region, so it never shows in a grabbed tile; where no place outside the region fits
// it, it is not shown at all.
#pragma once

#include <QElapsedTimer>
#include <QFrame>
#include <QTimer>

#include "capture/captureprogress.h"
#include "platform/rect.h"

class QLabel;

class CProgressPanel : public QFrame {
public:
    CProgressPanel();

    // Shows the progress beside region (screen pixels); stopKey is the stop hotkey as the options
    // show it (empty: none bound). Hidden where no place outside the region fits the panel.
    void ShowProgress(const CaptureProgress& progress, const CRect& region, const QString& stopKey);

    // The texts as shown, one line each, for a reader of the window (and the tests).
    QString GetText() const;

    // The time as the panel writes it: m:ss, or h:mm:ss from an hour up.
    static QString FormatDuration(std::int64_t ms);

private:
    void ShowTimes();
    // Places the panel outside region on the screen that shows it; false where it fits nowhere.
    bool PlaceOutside(const CRect& region);

    QLabel* m_pTiles = nullptr;
    QLabel* m_pTimes = nullptr;
    QLabel* m_pCheck = nullptr;
    QLabel* m_pStop = nullptr;
    // Between two tiles (a map that is slow to settle) the times go on by the panel's own clock.
    QTimer m_ticker;
    QElapsedTimer m_sinceProgress;
    CaptureProgress m_progress;
};
