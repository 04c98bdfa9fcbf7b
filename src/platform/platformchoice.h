// Which window-system platform the program works through, chosen once at start-up from what the
// session says of itself: X11 on an X11 session; on a Wayland session the compositor's own
// interfaces where they are known to work without asking the user (wlroots compositors such as
// sway, KWin for a trusted program), else the desktop portals, and X11 through XWayland last (it
// reaches only X11 map programs). TILMAK_PLATFORM (x11, wlroots, portal, kwin) forces one, for
// tests and for users whose desktop is guessed wrongly.
//
// The choice is an order of candidates: the program starts the first that works here, and when
// none does tells the user, with NoBackendText, what was tried and what they can do.
#pragma once

#include <string>
#include <vector>

enum class PlatformKind { X11, Wlroots, Portal, KWin };

// What the session tells of itself: the environment, and which services answer.
struct SessionFacts {
    std::string forced;         // TILMAK_PLATFORM
    std::string waylandDisplay; // WAYLAND_DISPLAY
    std::string sessionType;    // XDG_SESSION_TYPE
    std::string currentDesktop; // XDG_CURRENT_DESKTOP, a colon-separated list
    std::string x11Display;     // DISPLAY
    bool bSwayAnswers = false;  // sway's IPC socket (SWAYSOCK) accepts a connection
    bool bKWinOnBus = false;    // org.kde.KWin on the session bus
    bool bPortalOnBus = false;  // org.freedesktop.portal.Desktop registered or activatable
};

struct PlatformChoice {
    std::vector<PlatformKind> candidates; // in the order to try; empty when forced wrongly
    std::string error;                    // why there is no candidate (a bad TILMAK_PLATFORM)
};

PlatformChoice ChoosePlatform(const SessionFacts& facts);

// The name TILMAK_PLATFORM uses for a platform.
const char* PlatformName(PlatformKind kind);

// One tried candidate and why it could not start, for NoPlatformText.
struct PlatformFailure {
    PlatformKind kind;
    std::string reason; // a marked text, translated when shown (or one in the interface's language)
};

// What the user is told when no candidate started: each one tried with its reason, then what they
// can do, in the interface's language.
std::string NoPlatformText(const std::vector<PlatformFailure>& failures);

// What the user is told when none of the candidates ChoosePlatform(facts) gives started, once the
// interface's language is installed: why there is no candidate; the diagnosis alone where X11 was
// the only one (it says itself what to do); else NoPlatformText.
std::string NoBackendText(const SessionFacts& facts, const std::vector<PlatformFailure>& failures);
