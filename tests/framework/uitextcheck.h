// What a user reads in a window, for the tests of the interface's language: every text of a
// widget tree (captions, labels, buttons, group boxes, tabs, combo box items, actions with their
// tips), the ones with Chinese left in them, and the ones cut off by the control they stand in.
#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QWidget>

namespace uitext {

inline bool HasChinese(const QString& text)
{
    static const QRegularExpression cjk(QStringLiteral("[\\x{3000}-\\x{303f}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    return text.contains(cjk);
}

// "&File" -> "File", "Tom && Jerry" -> "Tom & Jerry"; the part before a tab.
inline QString Shown(QString text)
{
    text = text.section(QLatin1Char('\t'), 0, 0);
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

// "where: text" for every text of the widget and its descendants, actions included.
inline QStringList AllTexts(QWidget* pRoot)
{
    QStringList texts;
    auto add = [&texts](const QObject* pWhere, const QString& kind, const QString& text) {
        if (!text.isEmpty())
            texts << QStringLiteral("%1 %2 %3: %4")
                         .arg(QString::fromLatin1(pWhere->metaObject()->className()), pWhere->objectName(), kind, text);
    };
    auto addActions = [&add](QWidget* pWidget) {
        for (QAction* pAction : pWidget->actions()) {
            add(pAction, QStringLiteral("text"), pAction->text());
            add(pAction, QStringLiteral("statusTip"), pAction->statusTip());
            add(pAction, QStringLiteral("toolTip"), pAction->toolTip());
        }
    };
    QList<QWidget*> widgets = pRoot->findChildren<QWidget*>();
    widgets.prepend(pRoot);
    for (QWidget* pWidget : widgets) {
        if (pWidget->isWindow())
            add(pWidget, QStringLiteral("title"), pWidget->windowTitle());
        add(pWidget, QStringLiteral("accessibleName"), pWidget->accessibleName());
        if (auto* pLabel = qobject_cast<QLabel*>(pWidget))
            add(pWidget, QStringLiteral("text"), pLabel->text());
        if (auto* pButton = qobject_cast<QAbstractButton*>(pWidget))
            add(pWidget, QStringLiteral("text"), pButton->text());
        if (auto* pGroup = qobject_cast<QGroupBox*>(pWidget))
            add(pWidget, QStringLiteral("title"), pGroup->title());
        if (auto* pTabs = qobject_cast<QTabBar*>(pWidget))
            for (int i = 0; i < pTabs->count(); ++i)
                add(pWidget, QStringLiteral("tab"), pTabs->tabText(i));
        if (auto* pCombo = qobject_cast<QComboBox*>(pWidget))
            for (int i = 0; i < pCombo->count(); ++i)
                add(pWidget, QStringLiteral("item"), pCombo->itemText(i));
        if (auto* pMenu = qobject_cast<QMenu*>(pWidget))
            add(pWidget, QStringLiteral("title"), pMenu->title());
        addActions(pWidget);
    }
    texts.removeDuplicates();
    return texts;
}

inline QStringList ChineseTexts(QWidget* pRoot)
{
    QStringList found;
    for (const QString& text : AllTexts(pRoot))
        if (HasChinese(text))
            found << text;
    return found;
}

inline constexpr int kSpareDescent = 2;

// The labels, buttons, combo boxes and group boxes of the tree (visible or not) whose text does not fit the
// room their control gives it: a word-wrapped label too short for its lines, a one-line label,
// button, combo box item or group box title too narrow.
inline QStringList CutOffTexts(QWidget* pRoot)
{
    QStringList found;
    auto report = [&found](QWidget* pWidget, const QString& text, QSize need, QSize room) {
        found << QStringLiteral("%1 \"%2\": needs %3x%4, has %5x%6")
                     .arg(QString::fromLatin1(pWidget->metaObject()->className()), text)
                     .arg(need.width())
                     .arg(need.height())
                     .arg(room.width())
                     .arg(room.height());
    };
    for (QWidget* pWidget : pRoot->findChildren<QWidget*>()) {
        const QFontMetrics fm(pWidget->font());
        if (auto* pLabel = qobject_cast<QLabel*>(pWidget)) {
            const QString text = pLabel->text();
            if (text.isEmpty() || pLabel->textFormat() == Qt::RichText)
                continue;
            const QRect room = pLabel->contentsRect();
            const int flags = (pLabel->wordWrap() ? Qt::TextWordWrap : 0) | int(pLabel->alignment());
            const QRect need = fm.boundingRect(QRect(0, 0, room.width(), 100000), flags, text);
            // A pixel or two below the last line is the font's spare descent, not ink.
            if (need.width() > room.width() || need.height() > room.height() + kSpareDescent)
                report(pWidget, text, need.size(), room.size());
        } else if (auto* pPush = qobject_cast<QPushButton*>(pWidget)) {
            const QString text = Shown(pPush->text());
            if (text.isEmpty())
                continue;
            // The text inside the button's frame and margins, as the style draws it.
            QStyleOptionButton option;
            option.initFrom(pPush);
            const QSize textSize(fm.horizontalAdvance(text), fm.height());
            const QSize need = pPush->style()->sizeFromContents(QStyle::CT_PushButton, &option, textSize, pPush);
            // The style's own minimum width does not cut a text; only the text and its margins count.
            const int needWidth = std::min(need.width(), textSize.width() + 2 * fm.averageCharWidth());
            if (needWidth > pPush->width())
                report(pWidget, text, QSize(needWidth, textSize.height()), pPush->size());
        } else if (auto* pButton = qobject_cast<QAbstractButton*>(pWidget)) {
            if (pButton->text().isEmpty())
                continue;
            const QSize need = pButton->sizeHint();
            if (need.width() > pButton->width())
                report(pWidget, Shown(pButton->text()), need, pButton->size());
        } else if (auto* pCombo = qobject_cast<QComboBox*>(pWidget)) {
            // The box as wide as its longest item needs.
            QStyleOptionComboBox option;
            option.initFrom(pCombo);
            for (int i = 0; i < pCombo->count(); ++i) {
                const QString text = pCombo->itemText(i);
                const QSize need = pCombo->style()->sizeFromContents(
                    QStyle::CT_ComboBox, &option, QSize(fm.horizontalAdvance(text), fm.height()), pCombo);
                if (need.width() > pCombo->width())
                    report(pWidget, text, need, pCombo->size());
            }
        } else if (auto* pGroup = qobject_cast<QGroupBox*>(pWidget)) {
            const QString text = Shown(pGroup->title());
            const int need = fm.horizontalAdvance(text) + 2 * fm.averageCharWidth();
            if (!text.isEmpty() && need > pGroup->width())
                report(pWidget, text, QSize(need, fm.height()), pGroup->size());
        }
    }
    return found;
}

} // namespace uitext
