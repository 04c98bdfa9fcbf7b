// CKWinFakeInput: KWin's fake input (the Wayland global org_kde_kwin_fake_input), through which a
// program KWin trusts moves the pointer, presses its buttons and types keys as if the user did.
// KWin lists the global only for programs it trusts: an installed desktop entry whose Exec is the
// program's executable and whose X-KDE-Wayland-Interfaces names the interface (or every program
// when KWin runs with KWIN_WAYLAND_NO_PERMISSION_CHECKS=1). Events go out on the session's one
// Wayland connection; positions are in KWin's global coordinates.
#pragma once

#include <cstdint>
#include <memory>

class CWaylandConnection;
struct org_kde_kwin_fake_input;
struct wl_registry;

class CKWinFakeInput {
public:
    // Binds the global and tells KWin who asks and why (KWin grants it once offered); null when
    // the compositor does not offer it to us.
    static std::unique_ptr<CKWinFakeInput> Bind(std::shared_ptr<CWaylandConnection> connection);
    ~CKWinFakeInput();
    CKWinFakeInput(const CKWinFakeInput&) = delete;
    CKWinFakeInput& operator=(const CKWinFakeInput&) = delete;

    void MoveTo(int x, int y);
    // button: a Linux input code (BTN_LEFT); key: a Linux key code (KEY_F9).
    void Button(std::uint32_t button, bool bPressed);
    void Key(std::uint32_t key, bool bPressed);
    // Waits until KWin has handled every event sent so far. False when the connection broke.
    bool Roundtrip();

    const std::shared_ptr<CWaylandConnection>& GetConnection() const { return m_connection; }

    struct Listener;

private:
    explicit CKWinFakeInput(std::shared_ptr<CWaylandConnection> connection) : m_connection(std::move(connection)) {}
    void Flush();

    std::shared_ptr<CWaylandConnection> m_connection;
    wl_registry* m_pRegistry = nullptr;
    org_kde_kwin_fake_input* m_pFakeInput = nullptr;
    std::uint32_t m_version = 0;
};
