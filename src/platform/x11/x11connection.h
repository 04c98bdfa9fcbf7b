// CX11Connection: one Xlib connection to the X server of the session, and the diagnosis of why
// there is none. The screen grab and the pointer share one connection; the hotkeys keep one of
// their own, so their events never mix with the grab's round trips.
//
// The program cannot work without X: a Wayland session gives no program another program's
// pixels, synthetic input or global keys. When the connection cannot be had, or lacks XTest, the
// diagnosis says which case it is, and GetX11ProblemText tells the user what is wrong and how to
// run the program instead of letting it fail silently.
#pragma once

#include <memory>
#include <string>

struct _XDisplay;

enum class X11Problem {
    Ok,
    NoDisplay,              // DISPLAY is not set and nothing suggests Wayland
    CannotOpenDisplay,      // DISPLAY is set but the server does not answer or refuses us
    WaylandWithoutXWayland, // a Wayland session with no X server to talk to
    NoXTest,                // the server lacks the XTEST extension: no synthetic drags
};

struct X11Diagnosis {
    X11Problem problem = X11Problem::Ok;
    std::string displayName; // DISPLAY as found (empty when unset)
    bool bXWayland = false;  // connected, but to XWayland: only X11 programs can be captured
};

class CX11Connection {
public:
    // Connects to the display named by DISPLAY. With bNeedXTest the connection is refused (null,
    // NoXTest) when the server has no XTEST extension. pDiag receives the diagnosis either way.
    static std::shared_ptr<CX11Connection> Open(bool bNeedXTest, X11Diagnosis* pDiag = nullptr);

    ~CX11Connection();
    CX11Connection(const CX11Connection&) = delete;
    CX11Connection& operator=(const CX11Connection&) = delete;

    _XDisplay* GetDisplay() const { return m_pDisplay; }
    int GetScreenNumber() const { return m_nScreen; }
    unsigned long GetRootWindow() const { return m_root; }
    // The socket of the connection, for an event loop to watch.
    int GetFileDescriptor() const;
    bool HasXTest() const { return m_bXTest; }
    // The server offers MIT-SHM (whether it can reach our segments is found out on first use).
    bool HasShm() const { return m_bShm; }

    // The root window's size now. The first call asks the server and from then on the root's
    // resize notifications keep it current: they come in with the replies of the connection's
    // round trips, so later calls need no round trip of their own.
    void GetRootSize(int& width, int& height);

private:
    explicit CX11Connection(_XDisplay* pDisplay);

    _XDisplay* m_pDisplay = nullptr;
    int m_nScreen = 0;
    unsigned long m_root = 0;
    bool m_bXTest = false;
    bool m_bShm = false;
    bool m_bWatchingRoot = false;
    int m_rootWidth = 0;
    int m_rootHeight = 0;
};

// What the user is told about a problem: what is wrong and how to run the program, in the
// language of the interface. Empty for X11Problem::Ok.
std::string GetX11ProblemText(const X11Diagnosis& diag);

// The note for a session where the X server is XWayland: windows of Wayland programs come out
// black in a grab, so the map program must be an X11 program.
std::string GetXWaylandNoteText();
