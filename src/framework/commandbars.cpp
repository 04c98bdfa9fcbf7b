#include "framework/commandbars.h"
#include "framework/uilanguage.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

CCommandBars::CCommandBars(QMainWindow* pFrame, std::span<const CommandDef> table, Route route)
    : QObject(pFrame), m_pFrame(pFrame), m_route(std::move(route))
{
    std::map<QString, QMenu*> menus;
    for (const CommandDef& def : table) {
        auto* pAction = new QAction(pFrame);
        const char* text = def.menuText ? def.menuText : (def.tooltip ? def.tooltip : def.prompt);
        pAction->setText(Tr::tr(text));
        pAction->setStatusTip(Tr::tr(def.prompt));
        // Without a tooltip of its own a button would show its menu text; the table's rows on the
        // toolbar all have one.
        pAction->setToolTip(def.tooltip ? Tr::tr(def.tooltip) : QString());
        QList<QKeySequence> keys;
        for (const char* key : def.keys)
            if (key)
                keys.append(QKeySequence(QString::fromLatin1(key), QKeySequence::PortableText));
        pAction->setShortcuts(keys);
        if (def.picture)
            pAction->setIcon(QIcon(QString::fromUtf8(def.picture)));
        pAction->setEnabled(!def.bGrayed);
        pAction->setMenuRole(QAction::NoRole);
        const int nID = def.nID;
        connect(pAction, &QAction::triggered, this, [this, nID] { Execute(nID); });
        pFrame->addAction(pAction);
        m_actions[nID] = pAction;
        m_defs[nID] = &def;

        if (!def.menu)
            continue;
        const QString title = Tr::tr(def.menu);
        QMenu*& pMenu = menus[title];
        if (!pMenu) {
            pMenu = pFrame->menuBar()->addMenu(title);
            // A menu shows the states of the moment it opens.
            connect(pMenu, &QMenu::aboutToShow, this, &CCommandBars::UpdateCommandUI);
        }
        if (def.bSeparatorBefore)
            pMenu->addSeparator();
        pMenu->addAction(pAction);
    }

    // The event loop goes idle after every batch of events: the moment to bring states up to date.
    if (QAbstractEventDispatcher* pDispatcher = QAbstractEventDispatcher::instance())
        connect(pDispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &CCommandBars::UpdateCommandUI);
}

CCommandBars::~CCommandBars() = default;

QToolBar* CCommandBars::CreateToolBar(const QString& title, std::span<const int> buttons, QSize iconSize)
{
    auto* pBar = new QToolBar(title, m_pFrame);
    pBar->setIconSize(iconSize);
    pBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (int nID : buttons) {
        if (nID == 0)
            pBar->addSeparator();
        else if (QAction* pAction = GetAction(nID))
            pBar->addAction(pAction);
    }
    return pBar;
}

QAction* CCommandBars::GetAction(int nID) const
{
    auto it = m_actions.find(nID);
    return it == m_actions.end() ? nullptr : it->second;
}

const CommandDef* CCommandBars::GetDef(int nID) const
{
    auto it = m_defs.find(nID);
    return it == m_defs.end() ? nullptr : it->second;
}

void CCommandBars::ApplyState(QAction* pAction, const CCmdUI& state)
{
    pAction->setEnabled(state.m_bEnabled);
    if (state.m_nCheck >= 0) {
        pAction->setCheckable(true);
        pAction->setChecked(state.m_nCheck != 0);
    }
}

void CCommandBars::UpdateCommandUI()
{
    // An update handler that runs a nested event loop must not start another update.
    if (m_bUpdating)
        return;
    m_bUpdating = true;
    for (auto& [nID, pAction] : m_actions)
        ApplyState(pAction, QueryCommandState(m_route, nID));
    m_bUpdating = false;
}

bool CCommandBars::Execute(int nID)
{
    QAction* pAction = GetAction(nID);
    const CCmdUI state = QueryCommandState(m_route, nID);
    if (pAction)
        ApplyState(pAction, state); // a checkable item has toggled itself; put it right
    if (!state.m_bEnabled)
        return false;
    const bool bRan = m_route(nID, nullptr);
    UpdateCommandUI();
    return bRan;
}
