// Command routing: the numbered commands of menus, accelerators and toolbar buttons reach the
// objects that answer them through OnCmdMsg, and the same route tells whether each command is
// enabled (and checked) right now. An object lists what it answers in its own table of command
// handlers and state handlers. A command that no object on the route answers is disabled, so its
// menu item is grayed and its accelerator does nothing.
#pragma once

#include <functional>
#include <unordered_map>

// The state of one command's interface (menu item, button, accelerator) while it is worked out.
class CCmdUI {
public:
    explicit CCmdUI(int nID) : m_nID(nID) {}

    void Enable(bool bOn = true) { m_bEnabled = bOn; }
    // 0 unchecked, 1 checked.
    void SetCheck(int nCheck = 1) { m_nCheck = nCheck ? 1 : 0; }

    int m_nID;
    bool m_bEnabled = true;
    int m_nCheck = -1; // -1: the command has no check mark
};

class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;

    // With pCmdUI, fills in the command's state and returns true when this object answers the
    // command: a state handler decides, else a command handler alone means enabled. Without
    // pCmdUI, runs the command handler and returns true when there is one. Objects that pass
    // commands on to others replace this and try them in order.
    virtual bool OnCmdMsg(int nID, CCmdUI* pCmdUI);

    // Whether this object has a command handler for nID.
    bool HasCommandHandler(int nID) const;

protected:
    // Entries of the object's table; a later entry for the same command replaces the earlier.
    void OnCommand(int nID, std::function<void()> handler);
    void OnUpdateCommandUI(int nID, std::function<void(CCmdUI&)> handler);

private:
    struct Entry {
        std::function<void()> command;
        std::function<void(CCmdUI&)> update;
    };
    std::unordered_map<int, Entry> m_entries;
};

// Works out the state of command nID along a route (the function that passes the command on):
// disabled when nothing on the route answers it.
CCmdUI QueryCommandState(const std::function<bool(int, CCmdUI*)>& route, int nID);

// Runs command nID along the route, but only while it is enabled: a command may have become
// disabled since its button was last drawn. Returns true when a handler ran.
bool ExecuteCommand(const std::function<bool(int, CCmdUI*)>& route, int nID);
