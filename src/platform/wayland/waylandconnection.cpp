#include "platform/wayland/waylandconnection.h"

#include <algorithm>
#include <cstring>

#include <wayland-client.h>

#include "screencopy-client-protocol.h"
#include "text/uitext.h"
#include "virtualpointer-client-protocol.h"
#include "xdgoutput-client-protocol.h"

struct CWaylandConnection::Listener {
    static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version)
    {
        auto* self = static_cast<CWaylandConnection*>(data);
        auto bind = [&](const wl_interface* wanted, std::uint32_t upTo) {
            return wl_registry_bind(registry, name, wanted, std::min(version, upTo));
        };
        if (!std::strcmp(interface, wl_shm_interface.name) && !self->m_pShm) {
            self->m_pShm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
        } else if (!std::strcmp(interface, wl_output_interface.name) && !self->m_pOutput) {
            // Version 2 tells the output's scale.
            self->m_pOutput = static_cast<wl_output*>(bind(&wl_output_interface, 2));
            wl_output_add_listener(self->m_pOutput, &kOutput, self);
        } else if (!std::strcmp(interface, wl_seat_interface.name) && !self->m_pSeat) {
            self->m_pSeat = static_cast<wl_seat*>(bind(&wl_seat_interface, 1));
        } else if (!std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name)) {
            self->m_pScreencopy =
                static_cast<zwlr_screencopy_manager_v1*>(bind(&zwlr_screencopy_manager_v1_interface, 1));
        } else if (!std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name)) {
            self->m_virtualPointerVersion = std::min(version, 2u);
            self->m_pVirtualPointer =
                static_cast<zwlr_virtual_pointer_manager_v1*>(bind(&zwlr_virtual_pointer_manager_v1_interface, 2));
        } else if (!std::strcmp(interface, zxdg_output_manager_v1_interface.name)) {
            // Version 2 and later send no done of their own: the output's done ends the changes.
            self->m_pXdgOutputs = static_cast<zxdg_output_manager_v1*>(bind(&zxdg_output_manager_v1_interface, 3));
        }
    }
    static void GlobalRemove(void*, wl_registry*, std::uint32_t) {}

    static void Geometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t,
                         std::int32_t, const char*, const char*, std::int32_t transform)
    {
        auto* self = static_cast<CWaylandConnection*>(data);
        self->m_x = x;
        self->m_y = y;
        self->m_transform = transform;
    }
    static void Mode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t)
    {
        if (flags & WL_OUTPUT_MODE_CURRENT) {
            auto* self = static_cast<CWaylandConnection*>(data);
            self->m_modeWidth = width;
            self->m_modeHeight = height;
        }
    }
    static void Done(void*, wl_output*) {}
    static void Name(void*, wl_output*, const char*) {}
    static void Scale(void* data, wl_output*, std::int32_t factor)
    {
        static_cast<CWaylandConnection*>(data)->m_scale = factor > 0 ? factor : 1;
    }

    static void LogicalPosition(void*, zxdg_output_v1*, std::int32_t, std::int32_t) {}
    static void LogicalSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height)
    {
        auto* self = static_cast<CWaylandConnection*>(data);
        self->m_logicalWidth = width;
        self->m_logicalHeight = height;
    }
    static void XdgDone(void*, zxdg_output_v1*) {}
    static void XdgName(void*, zxdg_output_v1*, const char*) {}

    static constexpr wl_registry_listener kRegistry = {Global, GlobalRemove};
    static constexpr wl_output_listener kOutput = {Geometry, Mode, Done, Scale, Name, Name};
    static constexpr zxdg_output_v1_listener kXdgOutput = {LogicalPosition, LogicalSize, XdgDone, XdgName, XdgName};
};

std::shared_ptr<CWaylandConnection> CWaylandConnection::Open(std::string* pError)
{
    wl_display* pDisplay = wl_display_connect(nullptr);
    if (!pDisplay) {
        if (pError)
            *pError = QT_TRANSLATE_NOOP("Tr", "无法连接 Wayland 合成器（WAYLAND_DISPLAY 未设置或合成器没有应答）。");
        return nullptr;
    }
    std::shared_ptr<CWaylandConnection> connection(new CWaylandConnection());
    connection->m_pDisplay = pDisplay;
    connection->m_pRegistry = wl_display_get_registry(pDisplay);
    wl_registry_add_listener(connection->m_pRegistry, &Listener::kRegistry, connection.get());
    // The first round trip announces the globals, the second the output's mode, scale and size
    // in the compositor's coordinates.
    bool bAnswered = connection->Roundtrip();
    if (bAnswered && connection->m_pXdgOutputs && connection->m_pOutput) {
        connection->m_pXdgOutput =
            zxdg_output_manager_v1_get_xdg_output(connection->m_pXdgOutputs, connection->m_pOutput);
        zxdg_output_v1_add_listener(connection->m_pXdgOutput, &Listener::kXdgOutput, connection.get());
    }
    if (!bAnswered || !connection->Roundtrip()) {
        if (pError)
            *pError = QT_TRANSLATE_NOOP("Tr", "Wayland 合成器断开了连接。");
        return nullptr;
    }
    return connection;
}

CWaylandConnection::~CWaylandConnection()
{
    if (m_pXdgOutput)
        zxdg_output_v1_destroy(m_pXdgOutput);
    if (m_pXdgOutputs)
        zxdg_output_manager_v1_destroy(m_pXdgOutputs);
    if (m_pVirtualPointer)
        zwlr_virtual_pointer_manager_v1_destroy(m_pVirtualPointer);
    if (m_pScreencopy)
        zwlr_screencopy_manager_v1_destroy(m_pScreencopy);
    if (m_pSeat)
        wl_seat_destroy(m_pSeat);
    if (m_pOutput)
        wl_output_destroy(m_pOutput);
    if (m_pShm)
        wl_shm_destroy(m_pShm);
    if (m_pRegistry)
        wl_registry_destroy(m_pRegistry);
    if (m_pDisplay)
        wl_display_disconnect(m_pDisplay);
}

namespace {

// An output turned by 90 or 270 degrees shows its mode's height across.
bool IsSideways(std::int32_t transform)
{
    return transform & 1;
}

} // namespace

std::int32_t CWaylandConnection::GetOutputWidth() const
{
    return IsSideways(m_transform) ? m_modeHeight : m_modeWidth;
}

std::int32_t CWaylandConnection::GetOutputHeight() const
{
    return IsSideways(m_transform) ? m_modeWidth : m_modeHeight;
}

// Without xdg-output the output's own scale is all there is: a whole number, which a compositor
// rounds up from a fractional one.
std::int32_t CWaylandConnection::GetLogicalWidth() const
{
    return m_logicalWidth > 0 ? m_logicalWidth : GetOutputWidth() / m_scale;
}

std::int32_t CWaylandConnection::GetLogicalHeight() const
{
    return m_logicalHeight > 0 ? m_logicalHeight : GetOutputHeight() / m_scale;
}

std::int32_t CWaylandConnection::GetWholeScale() const
{
    // A scale above 1 told by the output alone may stand for a fractional one (1.5 comes as 2):
    // then only a copy of the whole output, cut in pixels, is sure to be right.
    if (m_logicalWidth <= 0 && m_scale != 1)
        return 0;
    for (std::int32_t k : {1, m_scale})
        if (GetLogicalWidth() * k == GetOutputWidth() && GetLogicalHeight() * k == GetOutputHeight())
            return k;
    return 0;
}

bool CWaylandConnection::Roundtrip()
{
    return wl_display_roundtrip(m_pDisplay) >= 0;
}

const char* WaylandMessagePlatform()
{
    return CWaylandConnection::Open() ? "wayland" : nullptr;
}
