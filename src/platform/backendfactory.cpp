#include "platform/backendfactory.h"

#include "platform/kwin/kwinbackend.h"
#include "platform/portal/portalbackend.h"
#include "platform/wayland/wlrbackend.h"
#include "platform/x11/x11backend.h"

std::unique_ptr<IPlatformBackend> CreatePlatformBackend(PlatformKind kind)
{
    switch (kind) {
    case PlatformKind::X11:
        return std::make_unique<CX11Backend>();
    case PlatformKind::Wlroots:
        return std::make_unique<CWlrBackend>();
    case PlatformKind::Portal:
        return std::make_unique<CPortalBackend>();
    case PlatformKind::KWin:
        return std::make_unique<CKWinBackend>();
    }
    return nullptr;
}
