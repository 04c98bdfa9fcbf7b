// The end of a capture that left a seam unchecked: from the first such tile on, the mosaic may be
// off the map as a whole, and the user must hear it where he looks. The texts say which tile (its
// number, row and column, counted from 1); the box offers to capture again from that tile.
#pragma once

#include <QString>

#include "capture/capturereport.h"
#include "framework/uilanguage.h"

class QWidget;

inline constexpr char kUnvouchedWarning[] =
    QT_TRANSLATE_NOOP("Tr", "拼图可能从第 %1 幅（第 %2 行，第 %3 列）起有误：这一幅与前一幅的接缝未能核对，"
                            "从这一幅起，后面的部分可能整体错位。");
inline constexpr char kUnvouchedBoxOffer[] = QT_TRANSLATE_NOOP(
    "Tr", "拼图上已标出接缝，视图已移到这条接缝处。可以从这一幅起重新抓图：地图先被放回这一幅，再往后抓。");
// %1: the warning above.
inline constexpr char kUnvouchedNoticeOffer[] = QT_TRANSLATE_NOOP("Tr", "%1回到抓图窗口，可从这一幅起重新抓图。");
inline constexpr char kUnvouchedNoticeTitle[] = QT_TRANSLATE_NOOP("Tr", "抓图完成，拼图可能有误");
inline constexpr char kCaptureAgainButton[] = QT_TRANSLATE_NOOP("Tr", "从第 %1 幅起重新抓图(&R)");
inline constexpr char kUnvouchedCloseButton[] = QT_TRANSLATE_NOOP("Tr", "关闭");

// The sentence naming the tile: for the status bar, the box and the notification.
QString UnvouchedWarning(const TilePlaceInWalk& place);
// The notification's body: that sentence, what the user can do, then the capture's summary.
QString UnvouchedNoticeBody(const TilePlaceInWalk& place, const QString& summary);

// Asks modally over pParent (by default the active modal dialog or the active window) and returns
// true when the user chose to capture again from that tile. Close (the default, so that a key
// pressed for the map program starts no drags) and closing the box return false.
bool AskCaptureAgain(const TilePlaceInWalk& place, QWidget* pParent = nullptr);
