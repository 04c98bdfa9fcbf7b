// Dialog units: the program's dialogs give their controls' places and sizes in units of the
// dialog font, a quarter of its average character width across and an eighth of its height down,
// so a layout keeps its proportions whatever font and screen it meets. CDialogUnits turns them
// into the pixels of a font.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

class CDialogUnits {
public:
    explicit CDialogUnits(const QFont& font);

    int BaseX() const { return m_nBaseX; }
    int BaseY() const { return m_nBaseY; }

    int MapX(int du) const;
    int MapY(int du) const;
    QRect MapRect(int x, int y, int cx, int cy) const;
    QSize MapSize(int cx, int cy) const;

private:
    int m_nBaseX;
    int m_nBaseY;
};

// The font dialogs are laid out in: the interface font at 9 points.
QFont GetDialogFont();
