// IHotKeyService: system-wide hotkeys, as the window system offers them. A registered
// combination is delivered, by its id, to the handler on the user-interface thread whichever
// program has the keyboard focus. The X11 implementation grabs the key on the root window.
#pragma once

#include <functional>

class IHotKeyService {
public:
    using Handler = std::function<void(int id)>;

    virtual ~IHotKeyService() = default;

    // Grabs the combination of modifiers (1 Alt, 2 Ctrl, 4 Shift) and Windows virtual-key code
    // vk under id. Returns non-zero when it is registered, 0 when the system refuses it (another
    // program holds it, it is registered already, or the key does not exist here).
    virtual int RegisterHotKey(int id, int modifiers, int vk) = 0;
    // Releases the combination registered under id; harmless when there is none.
    virtual void UnregisterHotKey(int id) = 0;
    // Where pressed combinations go; an empty handler drops them.
    virtual void SetHandler(Handler handler) = 0;
};
