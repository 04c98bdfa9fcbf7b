#include "platform/kwin/kwinfakeinput.h"

#include <algorithm>
#include <cstring>

#include <wayland-client.h>

#include "fakeinput-client-protocol.h"
#include "platform/wayland/waylandconnection.h"

struct CKWinFakeInput::Listener {
    static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version)
    {
        auto* self = static_cast<CKWinFakeInput*>(data);
        if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) != 0 || self->m_pFakeInput)
            return;
        self->m_version = std::min<std::uint32_t>(version, 4);
        self->m_pFakeInput = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, self->m_version));
    }
    static void GlobalRemove(void*, wl_registry*, std::uint32_t) {}

    static constexpr wl_registry_listener kRegistry = {Global, GlobalRemove};
};

std::unique_ptr<CKWinFakeInput> CKWinFakeInput::Bind(std::shared_ptr<CWaylandConnection> connection)
{
    if (!connection)
        return nullptr;
    std::unique_ptr<CKWinFakeInput> input(new CKWinFakeInput(std::move(connection)));
    // A registry of our own on the shared connection: its first round trip lists the globals.
    input->m_pRegistry = wl_display_get_registry(input->m_connection->GetDisplay());
    wl_registry_add_listener(input->m_pRegistry, &Listener::kRegistry, input.get());
    if (!input->m_connection->Roundtrip() || !input->m_pFakeInput)
        return nullptr;
    // Absolute motion came with version 3; an older KWin could only move the pointer by steps.
    if (input->m_version < 3)
        return nullptr;
    org_kde_kwin_fake_input_authenticate(input->m_pFakeInput, "Tilmak", "drag the map it captures");
    if (!input->m_connection->Roundtrip())
        return nullptr;
    return input;
}

CKWinFakeInput::~CKWinFakeInput()
{
    // The protocol has no destructor request: the object goes with the connection.
    if (m_pFakeInput)
        wl_proxy_destroy(reinterpret_cast<wl_proxy*>(m_pFakeInput));
    if (m_pRegistry)
        wl_registry_destroy(m_pRegistry);
    Flush();
}

void CKWinFakeInput::MoveTo(int x, int y)
{
    org_kde_kwin_fake_input_pointer_motion_absolute(m_pFakeInput, wl_fixed_from_int(x), wl_fixed_from_int(y));
    Flush();
}

void CKWinFakeInput::Button(std::uint32_t button, bool bPressed)
{
    org_kde_kwin_fake_input_button(m_pFakeInput, button,
                                   bPressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    Flush();
}

void CKWinFakeInput::Key(std::uint32_t key, bool bPressed)
{
    if (m_version < 4)
        return;
    org_kde_kwin_fake_input_keyboard_key(m_pFakeInput, key,
                                         bPressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    Flush();
}

bool CKWinFakeInput::Roundtrip()
{
    return m_connection->Roundtrip();
}

void CKWinFakeInput::Flush()
{
    wl_display_flush(m_connection->GetDisplay());
}
