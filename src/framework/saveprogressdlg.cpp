#include "framework/saveprogressdlg.h"

#include <thread>

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "framework/messagebox.h"
#include "framework/uilanguage.h"

namespace {

using namespace saveprogresstexts;

// "1 分 5 秒", "12 秒": what a person reads at a glance.
QString Duration(double seconds)
{
    const auto s = static_cast<long long>(seconds + 0.5);
    if (s >= 3600)
        return Tr::tr(kHours).arg(s / 3600).arg(s % 3600 / 60);
    if (s >= 60)
        return Tr::tr(kMinutes).arg(s / 60).arg(s % 60);
    return Tr::tr(kSeconds).arg(s);
}

QString Count(std::int64_t n)
{
    // Grouped by thousands as both languages of the interface write them: 60,000.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(static_cast<qlonglong>(n));
}

} // namespace

CSaveProgressDlg::CSaveProgressDlg(QWidget* pParent, const QString& fileName) : QDialog(pParent)
{
    setWindowTitle(Tr::tr(kAppTitle));
    setWindowModality(Qt::ApplicationModal);
    auto* pLayout = new QVBoxLayout(this);
    auto* pName = new QLabel(Tr::tr(kSaving).arg(fileName), this);
    pName->setTextFormat(Qt::PlainText);
    pLayout->addWidget(pName);
    m_pBar = new QProgressBar(this);
    m_pBar->setRange(0, 1000);
    m_pBar->setValue(0);
    m_pBar->setTextVisible(false);
    pLayout->addWidget(m_pBar);
    m_pRows = new QLabel(this);
    // Room for the longest line, so the dialog does not change its size while the numbers grow.
    m_pRows->setMinimumWidth(m_pRows->fontMetrics().horizontalAdvance(
        Tr::tr(kRowsRemaining).arg(Count(99999999), Count(99999999), Tr::tr(kHours).arg(99).arg(59))));
    pLayout->addWidget(m_pRows);
    m_pCancel = new QPushButton(Tr::tr(kCancel), this);
    connect(m_pCancel, &QPushButton::clicked, this, [this] { Cancel(); });
    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch();
    pButtons->addWidget(m_pCancel);
    pLayout->addLayout(pButtons);
}

bool CSaveProgressDlg::Run(const std::function<bool(CSaveProgress*)>& work)
{
    m_start = std::chrono::steady_clock::now();
    Refresh();
    bool bResult = false;
    std::thread worker([this, &work, &bResult] {
        bResult = work(this);
        m_bFinished = true;
        // Ends the dialog's loop from the user-interface thread.
        QMetaObject::invokeMethod(
            this, [this] { done(QDialog::Accepted); }, Qt::QueuedConnection);
    });
    QTimer refresh;
    connect(&refresh, &QTimer::timeout, this, [this] { Refresh(); });
    refresh.start(100);
    // The loop ends only once the work has: a cancel waits for it.
    while (!m_bFinished)
        exec();
    refresh.stop();
    worker.join();
    return bResult;
}

void CSaveProgressDlg::Cancel()
{
    m_bCancel = true;
    m_pCancel->setEnabled(false);
    Refresh();
}

bool CSaveProgressDlg::OnRows(std::int64_t done, std::int64_t total)
{
    m_nTotal.store(total, std::memory_order_relaxed);
    m_nDone.store(done, std::memory_order_relaxed);
    return !m_bCancel.load(std::memory_order_relaxed);
}

QString CSaveProgressDlg::GetRowsText() const
{
    return m_pRows->text();
}

void CSaveProgressDlg::Refresh()
{
    if (m_bCancel) {
        m_pRows->setText(Tr::tr(kCancelling));
        return;
    }
    const std::int64_t done = m_nDone, total = m_nTotal;
    if (total <= 0)
        return; // nothing heard yet
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    // An estimate from the first moments would jump about: it waits for a second's worth of rows.
    if (done > 0 && total > done && elapsed >= 1.0)
        m_pRows->setText(Tr::tr(kRowsRemaining)
                             .arg(Count(done), Count(total), Duration(elapsed * double(total - done) / double(done))));
    else
        m_pRows->setText(Tr::tr(kRows).arg(Count(done), Count(total)));
    m_pBar->setValue(static_cast<int>(done * 1000 / total));
}
