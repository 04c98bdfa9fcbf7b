// The menu bar, the accelerators and the toolbar of a frame window, built from the program's
// command table. Every command becomes one action: its menu item, its keys and its toolbar button
// share it, so all three are enabled, checked and run together. The status-bar prompt shows
// while a menu item or a button is under the pointer, the tooltip over a button.
//
// States are worked out along the frame's command route whenever the event loop is about to go
// idle and when a menu opens, so they follow the document wherever it is changed from.
#pragma once

#include <functional>
#include <map>
#include <span>

#include <QObject>
#include <QSize>

#include "framework/cmdtarget.h"

class QAction;
class QMainWindow;
class QMenuBar;
class QToolBar;

// One row of a command table.
struct CommandDef {
    int nID;
    const char* menu;      // the popup it sits in, or nullptr when it has no menu item
    const char* menuText;  // label, a tab before the accelerator's name; nullptr without item
    bool bSeparatorBefore; // a separator above its menu item
    bool bGrayed;          // grayed in the menu before its state is first worked out
    const char* keys[2];   // accelerators in QKeySequence's portable form, or nullptr
    const char* picture;   // its toolbar picture (a resource path), or nullptr when not on it
    const char* prompt;    // status-bar prompt
    const char* tooltip;   // tooltip, or nullptr
};

class CCommandBars : public QObject {
public:
    using Route = std::function<bool(int nID, CCmdUI* pCmdUI)>;

    // Creates one action per row on pFrame (so its keys work wherever the focus is in the frame)
    // and fills the frame's menu bar, popups in the order of their first row. Commands run along
    // route, which must stay valid as long as this object.
    CCommandBars(QMainWindow* pFrame, std::span<const CommandDef> table, Route route);
    ~CCommandBars() override;

    // A toolbar with the buttons listed (0: a separator), each button iconSize big.
    QToolBar* CreateToolBar(const QString& title, std::span<const int> buttons, QSize iconSize);

    QAction* GetAction(int nID) const;
    const CommandDef* GetDef(int nID) const;

    // Works out every command's state now.
    void UpdateCommandUI();
    // Runs a command as its menu item would: only while it is enabled. True when a handler ran.
    bool Execute(int nID);

private:
    void ApplyState(QAction* pAction, const CCmdUI& state);

    QMainWindow* m_pFrame;
    Route m_route;
    std::map<int, QAction*> m_actions;
    std::map<int, const CommandDef*> m_defs;
    bool m_bUpdating = false;
};
