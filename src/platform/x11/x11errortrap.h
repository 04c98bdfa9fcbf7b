// CX11ErrorTrap: catches the X errors of the requests made on one connection while it lives.
// Xlib's default reaction to an error is to end the program, but some of our requests fail in
// normal use: a key combination another program holds (BadAccess), a shared-memory segment the
// server cannot reach, a grab of a rectangle the screen no longer covers. Errors of other
// connections, or of requests made before the trap, go to the handler that was there before.
#pragma once

struct _XDisplay;

class CX11ErrorTrap {
public:
    explicit CX11ErrorTrap(_XDisplay* pDisplay);
    ~CX11ErrorTrap();
    CX11ErrorTrap(const CX11ErrorTrap&) = delete;
    CX11ErrorTrap& operator=(const CX11ErrorTrap&) = delete;

    // Waits until the server has handled every request made so far; true when none of the
    // trap's requests failed.
    bool Sync();
    // The first error code caught (0 = none yet; errors are only known after a round trip).
    int GetErrorCode() const { return m_nError; }
    // Forgets the errors caught so far.
    void Clear() { m_nError = 0; }

private:
    friend struct CX11ErrorTrapHandler;

    _XDisplay* m_pDisplay;
    unsigned long m_firstSerial;
    int m_nError = 0;
    void* m_pPrevious = nullptr; // the handler before this trap (an XErrorHandler)
    CX11ErrorTrap* m_pOuter = nullptr;
};
