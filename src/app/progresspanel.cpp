#include "app/progresspanel.h"
#include "framework/uilanguage.h"

#include <cmath>

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "app/panelplacement.h"
#include "dialogs/screenrect.h"

namespace {

// Screen pixels between the region and the panel: the conversion to the toolkit's scaled
// coordinates may round a pixel either way.
constexpr int kRegionGap = 8;

QString CheckText(const CaptureProgress& p)
{
    QString check;
    switch (p.lastCheck) {
    case SeamCheck::First:
        check = Tr::tr("第一幅");
        break;
    case SeamCheck::Verified:
        check = Tr::tr("已核对");
        break;
    case SeamCheck::Corrected:
        check = Tr::tr("已校正（%1, %2）")
                    .arg(p.lastOffsetX > 0 ? QStringLiteral("+%1").arg(p.lastOffsetX) : QString::number(p.lastOffsetX))
                    .arg(p.lastOffsetY > 0 ? QStringLiteral("+%1").arg(p.lastOffsetY) : QString::number(p.lastOffsetY));
        break;
    case SeamCheck::Unverified:
        check = Tr::tr("未核对");
        break;
    case SeamCheck::Failed:
        check = Tr::tr("失败");
        break;
    }
    if (p.lastUnsettled)
        check = Tr::tr("%1，未稳定").arg(check);
    return Tr::tr("上一步：%1").arg(check);
}

} // namespace

CProgressPanel::CProgressPanel()
    : QFrame(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                          Qt::WindowTransparentForInput)
{
    // Shown without taking the focus from the map program, and no click lands on it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("progresspanel"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(10, 6, 10, 6);
    pLayout->setSpacing(2);
    for (QLabel** ppLabel : {&m_pTiles, &m_pTimes, &m_pCheck, &m_pStop}) {
        *ppLabel = new QLabel(this);
        (*ppLabel)->setForegroundRole(QPalette::ToolTipText);
        pLayout->addWidget(*ppLabel);
    }
    QFont bold = m_pTiles->font();
    bold.setBold(true);
    m_pTiles->setFont(bold);
    // Wide enough for the longest lines, so the panel does not change its size tile by tile.
    setMinimumWidth(fontMetrics().averageCharWidth() * 34);

    m_ticker.setInterval(1000);
    connect(&m_ticker, &QTimer::timeout, this, [this] { ShowTimes(); });
}

QString CProgressPanel::FormatDuration(std::int64_t ms)
{
    const std::int64_t s = std::max<std::int64_t>(ms, 0) / 1000;
    const QChar zero(u'0');
    if (s >= 3600)
        return QStringLiteral("%1:%2:%3").arg(s / 3600).arg(s / 60 % 60, 2, 10, zero).arg(s % 60, 2, 10, zero);
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, zero);
}

void CProgressPanel::ShowProgress(const CaptureProgress& progress, const CRect& region, const QString& stopKey)
{
    m_progress = progress;
    m_sinceProgress.start();
    m_pTiles->setText(Tr::tr("第 %1 / %2 幅，第 %3 / %4 行")
                          .arg(progress.tiles)
                          .arg(progress.planned)
                          .arg(progress.row)
                          .arg(progress.rows));
    m_pCheck->setText(progress.hasLast ? CheckText(progress) : Tr::tr("上一步：尚无"));
    m_pStop->setText(stopKey.isEmpty() ? Tr::tr("停止热键未设置（选项 > 快捷键）")
                                       : Tr::tr("按 %1 停止抓图").arg(stopKey));
    ShowTimes();
    // The window manager, the taskbar and the tests know it by this name.
    setWindowTitle(Tr::tr("抓图进度 %1/%2").arg(progress.tiles).arg(progress.planned));
    adjustSize();
    if (!PlaceOutside(region)) {
        hide();
        m_ticker.stop();
        return;
    }
    if (!isVisible())
        show();
    if (!m_ticker.isActive())
        m_ticker.start();
}

void CProgressPanel::ShowTimes()
{
    const std::int64_t since = m_sinceProgress.isValid() ? m_sinceProgress.elapsed() : 0;
    const QString elapsed = FormatDuration(static_cast<std::int64_t>(m_progress.elapsedMs) + since);
    if (m_progress.remainingMs < 0)
        m_pTimes->setText(Tr::tr("已用 %1，剩余时间估算中").arg(elapsed));
    else
        m_pTimes->setText(Tr::tr("已用 %1，约剩 %2")
                              .arg(elapsed, FormatDuration(std::max<std::int64_t>(m_progress.remainingMs - since, 0))));
}

QString CProgressPanel::GetText() const
{
    return QStringList{m_pTiles->text(), m_pTimes->text(), m_pCheck->text(), m_pStop->text()}.join(u'\n');
}

bool CProgressPanel::PlaceOutside(const CRect& region)
{
    const std::int64_t cx = (std::int64_t(region.left) + region.right) / 2;
    const std::int64_t cy = (std::int64_t(region.top) + region.bottom) / 2;
    QScreen* pScreen = nullptr;
    CRect screenRect;
    for (QScreen* s : QGuiApplication::screens()) {
        const CRect rc = PhysicalFromLogical(s->geometry(), s->geometry().topLeft(), s->devicePixelRatio());
        if (cx >= rc.left && cx < rc.right && cy >= rc.top && cy < rc.bottom) {
            pScreen = s;
            screenRect = rc;
            break;
        }
    }
    if (!pScreen)
        return false;
    const double dpr = pScreen->devicePixelRatio();
    const QSize size = sizeHint().expandedTo(minimumSize());
    const int w = static_cast<int>(std::ceil(size.width() * dpr)), h = static_cast<int>(std::ceil(size.height() * dpr));
    const CRect place = PlaceBesideRegion(screenRect, region, w, h, kRegionGap);
    if (place.IsRectEmpty())
        return false;
    const QRect logical = LogicalFromPhysical(place, pScreen->geometry().topLeft(), dpr);
    setScreen(pScreen);
    setGeometry(QRect(logical.topLeft(), size));
    return true;
}
