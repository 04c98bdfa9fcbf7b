#include "platform/x11/x11hotkeys.h"

#include <algorithm>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "platform/x11/vkkeysym.h"
#include "platform/x11/x11connection.h"
#include "platform/x11/x11errortrap.h"

namespace {

constexpr unsigned kModifierBits =
    ShiftMask | LockMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask;

// The server's keyboard mapping: the keysyms of every keycode.
struct KeyboardMapping {
    int minKeycode = 0;
    int maxKeycode = 0;
    int perKeycode = 0;
    std::vector<KeySym> keysyms;

    explicit KeyboardMapping(Display* pDisplay)
    {
        XDisplayKeycodes(pDisplay, &minKeycode, &maxKeycode);
        KeySym* raw =
            XGetKeyboardMapping(pDisplay, static_cast<KeyCode>(minKeycode), maxKeycode - minKeycode + 1, &perKeycode);
        if (raw) {
            keysyms.assign(raw, raw + static_cast<std::size_t>(maxKeycode - minKeycode + 1) * perKeycode);
            XFree(raw);
        } else {
            perKeycode = 0; // no mapping: no key has a keysym
        }
    }

    KeySym At(int keycode, int column) const
    {
        if (keycode < minKeycode || keycode > maxKeycode || column >= perKeycode)
            return NoSymbol;
        return keysyms[static_cast<std::size_t>(keycode - minKeycode) * perKeycode + column];
    }

    bool Has(int keycode, KeySym keysym, bool bBaseLevelOnly) const
    {
        for (int column = 0; column < perKeycode; ++column) {
            // Columns 0 and 2 are the unshifted keysyms of the first two groups.
            if (bBaseLevelOnly && column != 0 && column != 2)
                continue;
            if (At(keycode, column) == keysym)
                return true;
        }
        return false;
    }

    // The keys whose unshifted keysym is this one; failing that, those that produce it on any
    // level (keypad digits, the digits of a French keyboard). A key that merely has the keysym
    // on a shifted level (Ctrl + comma for "<") does not steal the combination from the key that
    // carries it plainly.
    std::vector<unsigned char> KeycodesOf(KeySym keysym) const
    {
        std::vector<unsigned char> keycodes;
        for (bool bBase : {true, false}) {
            for (int keycode = minKeycode; keycode <= maxKeycode; ++keycode)
                if (Has(keycode, keysym, bBase))
                    keycodes.push_back(static_cast<unsigned char>(keycode));
            if (!keycodes.empty())
                break;
        }
        return keycodes;
    }
};

} // namespace

// Where Alt and the lock keys sit among the eight X modifiers now.
struct CX11HotKeyService::Modifiers {
    unsigned alt = 0;
    std::vector<unsigned> locks; // distinct, non-zero
};

std::unique_ptr<CX11HotKeyService> CX11HotKeyService::Create(X11Diagnosis* pDiag)
{
    std::shared_ptr<CX11Connection> connection = CX11Connection::Open(false, pDiag);
    if (!connection)
        return nullptr;
    return std::make_unique<CX11HotKeyService>(std::move(connection));
}

CX11HotKeyService::CX11HotKeyService(std::shared_ptr<CX11Connection> connection) : m_connection(std::move(connection))
{
    // Xlib announces itself to the server as knowing the keyboard extension, and such a client is
    // told of mapping changes only through the extension's own events, which Xlib asks for
    // lazily. Asked for here, explicitly: keymap and modifier changes, and a new keyboard.
    Display* pDisplay = m_connection->GetDisplay();
    int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (XkbQueryExtension(pDisplay, &opcode, &m_xkbEventBase, &error, &major, &minor)) {
        XkbSelectEvents(pDisplay, XkbUseCoreKbd, XkbMapNotifyMask | XkbNewKeyboardNotifyMask,
                        XkbMapNotifyMask | XkbNewKeyboardNotifyMask);
    } else {
        m_xkbEventBase = -1; // a server without it sends the core MappingNotify
    }
}

CX11HotKeyService::~CX11HotKeyService()
{
    for (Binding& binding : m_bindings)
        Ungrab(binding);
    XSync(m_connection->GetDisplay(), False);
}

int CX11HotKeyService::GetFileDescriptor() const
{
    return m_connection->GetFileDescriptor();
}

bool CX11HotKeyService::HasQueuedEvents() const
{
    return XEventsQueued(m_connection->GetDisplay(), QueuedAlready) > 0;
}

CX11HotKeyService::Modifiers CX11HotKeyService::ReadModifiers() const
{
    Display* pDisplay = m_connection->GetDisplay();
    const KeyboardMapping mapping(pDisplay);
    Modifiers result;
    unsigned meta = 0;
    XModifierKeymap* modmap = XGetModifierMapping(pDisplay);
    if (!modmap)
        return result;
    for (int index = 0; index < 8; ++index) {
        const unsigned bit = 1u << index;
        for (int k = 0; k < modmap->max_keypermod; ++k) {
            const int keycode = modmap->modifiermap[index * modmap->max_keypermod + k];
            if (keycode == 0)
                continue;
            for (int column = 0; column < mapping.perKeycode; ++column) {
                const KeySym keysym = mapping.At(keycode, column);
                if ((keysym == XK_Alt_L || keysym == XK_Alt_R) && !result.alt)
                    result.alt = bit;
                else if (keysym == XK_Meta_L || keysym == XK_Meta_R)
                    meta = meta ? meta : bit;
                else if ((keysym == XK_Num_Lock || keysym == XK_Caps_Lock || keysym == XK_Shift_Lock ||
                          keysym == XK_Scroll_Lock) &&
                         std::find(result.locks.begin(), result.locks.end(), bit) == result.locks.end())
                    result.locks.push_back(bit);
            }
        }
    }
    XFreeModifiermap(modmap);
    if (!result.alt)
        result.alt = meta ? meta : Mod1Mask;
    // A lock key put on Shift, Ctrl or Alt would make those ignored: it is not a lock then.
    std::erase_if(result.locks,
                  [&](unsigned bit) { return bit == ShiftMask || bit == ControlMask || bit == result.alt; });
    return result;
}

bool CX11HotKeyService::Resolve(Binding& binding, const Modifiers& modifiers) const
{
    binding.keycodes.clear();
    if (binding.modifiers & ~7)
        return false; // only Alt, Ctrl and Shift are stored in the settings
    const KeySym keysym = VirtualKeyToKeysym(binding.vk);
    if (keysym == 0)
        return false;
    binding.keycodes = KeyboardMapping(m_connection->GetDisplay()).KeycodesOf(keysym);
    if (binding.keycodes.empty())
        return false;
    binding.mask = ((binding.modifiers & 1) ? modifiers.alt : 0) | ((binding.modifiers & 2) ? ControlMask : 0) |
                   ((binding.modifiers & 4) ? ShiftMask : 0);
    binding.lockMask = 0;
    for (unsigned lock : modifiers.locks)
        binding.lockMask |= lock;
    return true;
}

bool CX11HotKeyService::Grab(Binding& binding)
{
    Display* pDisplay = m_connection->GetDisplay();
    const Window root = m_connection->GetRootWindow();
    // Every subset of the lock modifiers, as masks: each is a separate grab for the server.
    std::vector<unsigned> lockSets{0};
    for (unsigned bit = 1; bit <= Mod5Mask; bit <<= 1)
        if (binding.lockMask & bit)
            for (std::size_t i = 0, n = lockSets.size(); i < n; ++i)
                lockSets.push_back(lockSets[i] | bit);

    binding.grabs.clear();
    CX11ErrorTrap trap(pDisplay);
    for (unsigned char keycode : binding.keycodes)
        for (unsigned locks : lockSets) {
            XGrabKey(pDisplay, keycode, binding.mask | locks, root, False, GrabModeAsync, GrabModeAsync);
            binding.grabs.emplace_back(keycode, binding.mask | locks);
        }
    if (trap.Sync())
        return true;
    // Another program holds one of the combinations (BadAccess). Releasing the ones we asked for
    // touches only those we got: a client cannot release another client's grab.
    Ungrab(binding);
    XSync(pDisplay, False);
    return false;
}

void CX11HotKeyService::Ungrab(Binding& binding)
{
    Display* pDisplay = m_connection->GetDisplay();
    for (const auto& [keycode, modifiers] : binding.grabs)
        XUngrabKey(pDisplay, keycode, modifiers, m_connection->GetRootWindow());
    binding.grabs.clear();
}

int CX11HotKeyService::RegisterHotKey(int id, int modifiers, int vk)
{
    for (const Binding& other : m_bindings)
        if (other.id == id)
            return 0; // as the system refuses an id that is registered already

    Binding binding;
    binding.id = id;
    binding.modifiers = modifiers;
    binding.vk = vk;
    if (!Resolve(binding, ReadModifiers()))
        return 0;
    // Grabbing a combination we hold already would silently take it over: two bindings on one
    // combination are refused instead, as the second program would be.
    for (const Binding& other : m_bindings)
        if (other.mask == binding.mask)
            for (unsigned char keycode : binding.keycodes)
                if (std::find(other.keycodes.begin(), other.keycodes.end(), keycode) != other.keycodes.end())
                    return 0;
    if (!Grab(binding))
        return 0;
    m_bindings.push_back(std::move(binding));
    return 1;
}

void CX11HotKeyService::UnregisterHotKey(int id)
{
    auto it = std::find_if(m_bindings.begin(), m_bindings.end(), [id](const Binding& b) { return b.id == id; });
    if (it == m_bindings.end())
        return;
    Ungrab(*it);
    m_bindings.erase(it);
    // The key belongs to the other programs again as soon as this returns.
    XSync(m_connection->GetDisplay(), False);
}

void CX11HotKeyService::RegrabAll()
{
    const Modifiers modifiers = ReadModifiers();
    for (Binding& binding : m_bindings)
        Ungrab(binding);
    for (Binding& binding : m_bindings) {
        // A key that is gone, or now held by another program, stays registered without a grab,
        // as a refused registration would leave it: it has no effect until it is registered again.
        if (!Resolve(binding, modifiers) || !Grab(binding))
            binding.keycodes.clear();
    }
}

int CX11HotKeyService::Match(unsigned keycode, unsigned state) const
{
    for (const Binding& binding : m_bindings) {
        if ((state & kModifierBits & ~binding.lockMask) != binding.mask)
            continue;
        if (std::find(binding.keycodes.begin(), binding.keycodes.end(), keycode) != binding.keycodes.end())
            return binding.id;
    }
    return 0;
}

void CX11HotKeyService::ProcessPendingEvents()
{
    Display* pDisplay = m_connection->GetDisplay();
    while (XPending(pDisplay) > 0) {
        XEvent event;
        XNextEvent(pDisplay, &event);
        if (event.type == KeyPress) {
            const int id = Match(event.xkey.keycode, event.xkey.state);
            if (id != 0) {
                m_lastPressTime = event.xkey.time;
                if (Handler handler = m_handler)
                    handler(id);
            }
        } else if (event.type == MappingNotify) {
            if (event.xmapping.request == MappingKeyboard || event.xmapping.request == MappingModifier) {
                XRefreshKeyboardMapping(&event.xmapping);
                RegrabAll();
            }
        } else if (m_xkbEventBase >= 0 && event.type == m_xkbEventBase) {
            const int xkbType = reinterpret_cast<const XkbAnyEvent&>(event).xkb_type;
            if (xkbType == XkbMapNotify || xkbType == XkbNewKeyboardNotify)
                RegrabAll();
        }
    }
}
