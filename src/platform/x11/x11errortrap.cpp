#include "platform/x11/x11errortrap.h"

#include <X11/Xlib.h>

namespace {

// The innermost trap; traps nest on the one user-interface thread.
CX11ErrorTrap* g_pInnermost = nullptr;

} // namespace

struct CX11ErrorTrapHandler {
    static int Handle(Display* pDisplay, XErrorEvent* pError)
    {
        for (CX11ErrorTrap* pTrap = g_pInnermost; pTrap; pTrap = pTrap->m_pOuter) {
            // Serials only grow (wrapping around); a request of the trap lies at a small
            // distance from its first one.
            if (pTrap->m_pDisplay == pDisplay && pError->serial - pTrap->m_firstSerial < 0x80000000UL) {
                if (pTrap->m_nError == 0)
                    pTrap->m_nError = pError->error_code;
                return 0;
            }
        }
        // Not ours: whoever handled errors before the outermost trap decides.
        CX11ErrorTrap* pOutermost = g_pInnermost;
        while (pOutermost && pOutermost->m_pOuter)
            pOutermost = pOutermost->m_pOuter;
        if (pOutermost && pOutermost->m_pPrevious)
            return reinterpret_cast<XErrorHandler>(pOutermost->m_pPrevious)(pDisplay, pError);
        return 0;
    }
};

CX11ErrorTrap::CX11ErrorTrap(_XDisplay* pDisplay) : m_pDisplay(pDisplay), m_firstSerial(NextRequest(pDisplay))
{
    m_pOuter = g_pInnermost;
    g_pInnermost = this;
    m_pPrevious = reinterpret_cast<void*>(XSetErrorHandler(&CX11ErrorTrapHandler::Handle));
}

CX11ErrorTrap::~CX11ErrorTrap()
{
    // Errors of our requests that are still on their way must reach us, not the handler we
    // restore (which may end the program). After a round trip nothing is on its way.
    if (LastKnownRequestProcessed(m_pDisplay) != NextRequest(m_pDisplay) - 1)
        XSync(m_pDisplay, False);
    XSetErrorHandler(reinterpret_cast<XErrorHandler>(m_pPrevious));
    g_pInnermost = m_pOuter;
}

bool CX11ErrorTrap::Sync()
{
    XSync(m_pDisplay, False);
    return m_nError == 0;
}
