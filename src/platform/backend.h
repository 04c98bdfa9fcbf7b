// IPlatformBackend: one way of reaching the desktop (X11, a wlroots compositor, the desktop
// portal, KWin, or the simulated desktop of the tests): everything the program asks of the window
// system from its start to its end, so that the application names no desktop. CreatePlatformBackend
// (platform/backendfactory.h) makes one from the platform choice; the application holds it.
//
// Its life, in this order:
//   Open             before the user interface exists: connects and checks that the desktop lets
//                    the program grab and drag; when it does not, GetFailure says why;
//   ChooseQtPlatform the toolkit's platform plugin the program's windows use here;
//   Start            once the application runs: what needs the event loop or asks the user (the
//                    portal's dialog, the hotkeys, the timers); GetNotices then tells what the user
//                    should know although the program runs (keys that only the command line can
//                    reach, an X server that is XWayland);
//   AttachMainWindow once the main window exists: bringing it to the front;
//   GetCapturePlatform for each document: screen, pointer, main window, timer and the clock.
// The hotkey service and HotKeyReach say how keys reach the program here.
//
// The main window is the toolkit's widget, handed through as it is: nothing below the Qt glue
// looks at it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/captureplatform.h"
#include "platform/hotkeydelivery.h"
#include "platform/lockstate.h"

class CIniFile;
class IHotKeyService;
class QWidget;

// One of the program's hotkey bindings, as a backend offers it to a desktop that keeps its own list
// of shortcuts.
struct PlatformHotKey {
    int id = 0;
    std::string description; // what the key does, in the interface's language
    int modifiers = 0;       // 1 Alt, 2 Ctrl, 4 Shift
    int vk = 0;              // Windows virtual-key code; 0 for none
};

// What a backend is given of the program when it starts.
struct PlatformHost {
    // The settings file, where a desktop's remembered answer is kept between runs; may be null.
    CIniFile* pSettings = nullptr;
    // The twelve bindings.
    std::vector<PlatformHotKey> hotKeys;
    // Where the main window's timer ticks go, with the timer's id.
    std::function<void(int id)> onTimer;
    // Called once, with what the user is told, when the desktop takes the screen away for good
    // while the program runs: from then on nothing can be grabbed or dragged.
    std::function<void(const std::string& text)> onScreenLost;
};

// Something the user should know once the program runs, in the interface's language.
struct PlatformNotice {
    std::string text;
    bool bStop = false; // a fault (the stop sign) rather than information
};

class IPlatformBackend {
public:
    virtual ~IPlatformBackend() = default;

    // --- Before the user interface exists ---
    virtual bool Open() = 0;
    // Why Open failed, in the interface's language: composed when asked, so ask once the
    // language is installed.
    virtual std::string GetFailure() const = 0;
    // After a failed Open: the desktop is this way's own and refused for what the user can mend
    // here, so no other way should be tried in its place.
    virtual bool IsFailureFinal() const { return false; }
    // After a failed Open: this way works only with the user's help (KWin trusts the installed
    // program alone), so whoever starts the program from a terminal hears why, even when another
    // way started.
    virtual bool IsFailureWorthTelling() const { return false; }
    // After a failed Open: the toolkit's platform plugin that can show the user a message box here,
    // or null when none can (the message then goes to the terminal only).
    virtual const char* GetMessagePlatform() const { return nullptr; }
    // The toolkit's platform plugin the program's windows use with this way, given the one the
    // environment asks for (empty when it asks none); empty to leave it as asked.
    virtual std::string ChooseQtPlatform(const std::string& asked) const = 0;

    // --- Once the application runs ---
    // False with what the user is told (what went wrong and what to do, in the interface's
    // language): the program cannot work then.
    virtual bool Start(const PlatformHost& host, std::string* pText) = 0;
    virtual std::vector<PlatformNotice> GetNotices() const { return {}; }
    // The system-wide hotkeys; null where the program cannot register keys itself.
    virtual IHotKeyService* GetHotKeyService() = 0;
    virtual HotKeyReach GetHotKeyReach() const = 0;

    // --- The main window ---
    virtual void AttachMainWindow(QWidget* pWindow) = 0;
    // What the capture works with. The clock is there from the start; the rest once the way has
    // started (the main window once attached).
    virtual CapturePlatform GetCapturePlatform() = 0;
    // The lock keys' state for the status bar; empty where the desktop does not tell it.
    virtual std::function<LockState()> GetLockStateSource() { return {}; }
    // Whether the desktop places the program's windows where the program asks (the capture's
    // progress panel beside the region needs it).
    virtual bool PlacesWindowsWhereAsked() const { return false; }
};
