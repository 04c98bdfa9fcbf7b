// CKGlobalAccelHotKeys: system-wide hotkeys on KDE Plasma through its shortcut daemon
// (org.kde.kglobalaccel on the session bus; on Wayland KWin itself). Each registered combination
// becomes an action of our component "tilmak", with the combination as its default and present
// key; the daemon grabs the key whichever window has the focus and tells us by the component's
// globalShortcutPressed signal. The program's own settings decide the keys: a key chosen in the
// desktop's shortcut settings is overwritten at the next start. A combination another component
// holds is refused, as another program's key is on X11. Releasing a combination removes its
// action; so does the end of the service. The user also sees the actions, by their names, in the
// desktop's shortcut settings.
//
// Needs the Qt application: the presses arrive as D-Bus signals in its event loop.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <QObject>

#include "platform/hotkeyservice.h"

class CKGlobalAccelHotKeys : public QObject, public IHotKeyService {
    Q_OBJECT
public:
    // The name the desktop shows for the action of a binding id.
    using NameOf = std::function<std::string(int id)>;

    // Null when the shortcut daemon does not answer on the session bus.
    static std::unique_ptr<CKGlobalAccelHotKeys> Create(NameOf nameOf);
    ~CKGlobalAccelHotKeys() override;

    int RegisterHotKey(int id, int modifiers, int vk) override;
    void UnregisterHotKey(int id) override;
    void SetHandler(Handler handler) override { m_handler = std::move(handler); }

private slots:
    void OnPressed(const QString& component, const QString& action, qlonglong timestamp);

private:
    explicit CKGlobalAccelHotKeys(NameOf nameOf) : m_nameOf(std::move(nameOf)) {}
    bool Listen();

    NameOf m_nameOf;
    std::map<int, int> m_keys; // registered id -> the key in the daemon's code
    bool m_bListening = false;
    Handler m_handler;
};

// The daemon's code of a combination of modifiers (1 Alt, 2 Ctrl, 4 Shift) and Windows virtual-key
// code (the toolkit's key code with its modifier bits); 0 when the key has no such code.
int KGlobalAccelKey(int modifiers, int vk);
