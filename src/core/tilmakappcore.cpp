#include "core/tilmakappcore.h"

#include "platform/hotkeyservice.h"
#include "platform/mainwindowtimer.h"

CTilmakAppCore::CTilmakAppCore() = default;

CTilmakAppCore::~CTilmakAppCore()
{
    ReleaseHotKeyService(); // no delivery into a destroyed object
}

void CTilmakAppCore::SetHotKeyService(IHotKeyService* pService)
{
    if (m_pHotKeys != pService)
        ReleaseHotKeyService();
    m_pHotKeys = pService;
    if (!m_pHotKeys)
        return;
    // The token lives in the handler: as long as the service holds our handler, it is alive.
    auto token = std::make_shared<int>(0);
    m_handlerHeld = token;
    m_pHotKeys->SetHandler([this, token](int id) { PreTranslateMessage(TilmakMessage::HotKey(id)); });
}

void CTilmakAppCore::ReleaseHotKeyService()
{
    // A service destroyed before us took our handler with it (the token expired): it must not be
    // called any more, whichever of the two goes first.
    if (m_pHotKeys && !m_handlerHeld.expired())
        m_pHotKeys->SetHandler(nullptr);
    m_pHotKeys = nullptr;
    m_handlerHeld.reset();
}

int CTilmakAppCore::RegisterBinding(const CHotKey& binding)
{
    if (!m_pHotKeys)
        return 0;
    return m_pHotKeys->RegisterHotKey(binding.id, binding.modifiers, binding.vk);
}

void CTilmakAppCore::UnregisterBinding(const CHotKey& binding)
{
    if (m_pHotKeys)
        m_pHotKeys->UnregisterHotKey(binding.id);
}

std::vector<HotKeyId> CTilmakAppCore::RegisterBindings(std::span<const HotKeyId> ids)
{
    std::vector<HotKeyId> refused;
    // Without a service the program said so at start, and keys can only come as the desktop's own
    // bindings hand them on: nothing is refused then that the options could mend.
    if (!m_pHotKeys)
        return refused;
    for (HotKeyId id : ids)
        if (RegisterBinding(GetHotKey(id)) == 0)
            refused.push_back(id);
    return refused;
}

void CTilmakAppCore::UnregisterBindings(std::span<const HotKeyId> ids)
{
    for (HotKeyId id : ids)
        UnregisterBinding(GetHotKey(id));
}

int CTilmakAppCore::PreTranslateMessage(const TilmakMessage& msg)
{
    if (msg.kind == TilmakMessage::Kind::HotKey) {
        ICaptureTarget* pDoc = GetActiveDoc();
        if (pDoc && pDoc->GetCaptureMode() != 0) {
            const int id = msg.id;
            if (id == GetHotKey(AUTOSTART).id) {
                pDoc->StartAutoCapture();
                return 1;
            }
            if (id == GetHotKey(AUTOSTOP).id) {
                pDoc->StopAutoCapture();
                return 1;
            }
            if (id == GetHotKey(STEP).id) {
                pDoc->Step();
                return 1;
            }
            if (id == GetHotKey(SNAP).id) {
                pDoc->Snap();
                return 1;
            }
            for (HotKeyId drag : {CAPDIR_LEFT, CAPDIR_RIGHT, CAPDIR_UP, CAPDIR_DOWN, CAPDIR_RIGHT10, CAPDIR_LEFT10,
                                  CAPDIR_UP10, CAPDIR_DOWN10}) {
                if (id == GetHotKey(drag).id) {
                    pDoc->Move(DirectionOfHotKey(drag));
                    return 1;
                }
            }
        }
    }

    if (msg.kind == TilmakMessage::Kind::Timer && msg.id == kMeasureTimerId) {
        if (m_pTimer)
            m_pTimer->KillTimer(kMeasureTimerId);
        ICaptureTarget* pDoc = GetActiveDoc();
        if (pDoc && pDoc->GetCaptureMode() != 0)
            pDoc->OnMeasureTick();
        return 1;
    }
    if (msg.kind == TilmakMessage::Kind::Timer && msg.id == kAutoCaptureTimerId) {
        // The timer is one-shot by use: stopped at its first tick, re-armed by the step that
        // follows. It is stopped even when nothing is captured any more, so a tick left over from
        // a closed page does not come back.
        if (m_pTimer)
            m_pTimer->KillTimer(kAutoCaptureTimerId);
        ICaptureTarget* pDoc = GetActiveDoc();
        if (pDoc && pDoc->GetCaptureMode() != 0)
            pDoc->Step();
        return 1;
    }

    return FilterOtherMessage(msg);
}

int CTilmakAppCore::FilterOtherMessage(const TilmakMessage&)
{
    return 0;
}
