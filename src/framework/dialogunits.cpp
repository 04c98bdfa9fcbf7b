#include "framework/dialogunits.h"

#include <cmath>

#include <QApplication>
#include <QFontMetricsF>

CDialogUnits::CDialogUnits(const QFont& font)
{
    const QFontMetricsF metrics(font);
    // The average width of the Latin letters, as dialog layouts have always measured it.
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    m_nBaseX = std::max(1, static_cast<int>(std::lround(metrics.horizontalAdvance(letters) / 52.0)));
    m_nBaseY = std::max(1, static_cast<int>(std::ceil(metrics.height())));
}

int CDialogUnits::MapX(int du) const
{
    return static_cast<int>(std::lround(du * m_nBaseX / 4.0));
}

int CDialogUnits::MapY(int du) const
{
    return static_cast<int>(std::lround(du * m_nBaseY / 8.0));
}

QRect CDialogUnits::MapRect(int x, int y, int cx, int cy) const
{
    return QRect(MapX(x), MapY(y), MapX(cx), MapY(cy));
}

QSize CDialogUnits::MapSize(int cx, int cy) const
{
    return QSize(MapX(cx), MapY(cy));
}

QFont GetDialogFont()
{
    QFont font = QApplication::font();
    font.setPointSize(9);
    return font;
}
