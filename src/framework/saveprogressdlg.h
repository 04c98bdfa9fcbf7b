// CSaveProgressDlg: runs a long save on a worker thread while the user-interface thread shows a
// modal dialog with the rows written, the time still needed and a Cancel button. The program's
// windows keep repainting meanwhile, and the dialog, being modal, keeps every command of the
// windows away from the document until the save has ended.
//
// The work is given a CSaveProgress to report rows to and to learn of a cancel from; Cancel (the
// button, Esc or closing the dialog) makes the next report answer false, and the dialog stays
// until the work has stopped. Run returns the work's own result.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

#include <QDialog>

#include "imaging/saveprogress.h"

class QLabel;
class QProgressBar;
class QPushButton;

class CSaveProgressDlg : public QDialog, private CSaveProgress {
public:
    // fileName: the name shown ("正在保存 …").
    CSaveProgressDlg(QWidget* pParent, const QString& fileName);

    bool Run(const std::function<bool(CSaveProgress*)>& work);

    void Cancel();
    bool IsCancelling() const { return m_bCancel; }
    // The line under the bar: rows written and the time still needed, or that it is cancelling.
    QString GetRowsText() const;

protected:
    void reject() override { Cancel(); }

private:
    bool OnRows(std::int64_t done, std::int64_t total) override;
    void Refresh();

    QLabel* m_pRows = nullptr;
    QProgressBar* m_pBar = nullptr;
    QPushButton* m_pCancel = nullptr;
    std::atomic<std::int64_t> m_nDone{0};
    std::atomic<std::int64_t> m_nTotal{0};
    std::atomic<bool> m_bCancel{false};
    std::atomic<bool> m_bFinished{false};
    std::chrono::steady_clock::time_point m_start;
};

// Texts of the save progress dialog.
namespace saveprogresstexts {
inline constexpr char kSaving[] = QT_TRANSLATE_NOOP("Tr", "正在保存 %1");
inline constexpr char kRows[] = QT_TRANSLATE_NOOP("Tr", "已写入 %1 / %2 行");
inline constexpr char kRowsRemaining[] = QT_TRANSLATE_NOOP("Tr", "已写入 %1 / %2 行，还需约 %3");
inline constexpr char kHours[] = QT_TRANSLATE_NOOP("Tr", "%1 小时 %2 分");
inline constexpr char kMinutes[] = QT_TRANSLATE_NOOP("Tr", "%1 分 %2 秒");
inline constexpr char kSeconds[] = QT_TRANSLATE_NOOP("Tr", "%1 秒");
inline constexpr char kCancelling[] = QT_TRANSLATE_NOOP("Tr", "正在取消……");
inline constexpr char kCancel[] = QT_TRANSLATE_NOOP("Tr", "取消");
} // namespace saveprogresstexts
