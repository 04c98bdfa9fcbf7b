// CPortalSession: a remote-desktop session through the desktop portal (D-Bus), the way a program
// may grab and drag on desktops that keep their compositor's own interfaces to themselves (GNOME):
// one RemoteDesktop session that asks for the pointer and also selects one monitor as a screen
// cast, without the pointer in its pictures. Starting it asks the user in a dialog of the desktop;
// where the portal can remember the answer (persist mode, remote desktop version 2 on), the restore
// token it gives skips the dialog next time. Every start reports the token to offer at the next
// one, whatever its outcome; the token never appears in a start's detail. The pointer's events go
// to the session in the stream's coordinates. Needs the Qt application (the dialog's answer arrives
// as a D-Bus signal).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/portal/portalrequest.h"
#include "platform/portal/remoteinput.h"

// The monitor the session shares: its PipeWire node and where it lies in the compositor's space.
struct PortalStream {
    std::uint32_t node = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// How a start ended, and the restore token to offer at the next start (empty: none).
struct PortalStartReport {
    PortalOutcome outcome = PortalOutcome::NoPortal;
    std::string detail; // technical, untranslated
    std::string nextToken;
};

class CPortalSession : public IRemoteInput {
public:
    // Whether the session bus has a portal that offers pointer input and a monitor screen cast,
    // asked on a connection of its own (usable before the application exists).
    static bool PortalOffersRemoteDesktop(std::string* pDetail);

    // Starts the session; restoreToken from an earlier start's report (may be empty).
    // dialogTimeoutMs: how long the user may take to answer. Null on failure; the report says why.
    static std::unique_ptr<CPortalSession> Start(const std::string& restoreToken, int dialogTimeoutMs,
                                                 PortalStartReport* pReport);
    ~CPortalSession() override;
    CPortalSession(const CPortalSession&) = delete;
    CPortalSession& operator=(const CPortalSession&) = delete;

    const PortalStream& GetStream() const { return m_stream; }
    // A connection to the PipeWire remote that carries the stream (the caller owns it); -1 on failure.
    int OpenPipeWireRemote();

    // Ends the session (the desktop ends its stream); the destructor does it too.
    void Close();

    bool PointerMotionAbsolute(double x, double y) override;
    bool PointerButton(int button, bool bPressed) override;
    // How many pointer events the session refused so far, and what the portal said to the last.
    int GetRefusedInput(std::string* pLastError) const;

    struct Impl;

private:
    explicit CPortalSession(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
    PortalStream m_stream;
};
