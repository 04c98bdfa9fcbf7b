// CPortalShortcuts: system-wide hotkeys through the desktop portal's global shortcuts, where the
// desktop has a backend for them. One session of the portal binds all our keys at once, each by
// its command-line name, with its description and our combination as the preferred trigger; the
// desktop decides the trigger in the end (it may ask the user, who may also change it later in
// the desktop's settings), and says how it is pressed. The portal cannot release a key: a key of
// ours that is not registered at the moment stays bound, and its activations are dropped, so the
// keys act only while the program would have grabbed them elsewhere.
//
// Activations arrive as D-Bus signals, on the user-interface thread; needs the Qt application.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

#include "platform/hotkeyservice.h"

class QDBusObjectPath;

class CPortalShortcuts : public QObject, public IHotKeyService {
    Q_OBJECT
public:
    struct Key {
        int id = 0;
        std::string name;        // the shortcut's id with the portal
        std::string description; // what the key does, in the interface's language
        int modifiers = 0;       // 1 Alt, 2 Ctrl, 4 Shift
        int vk = 0;              // Windows virtual-key code; 0 for a key without a combination
    };

    // Binds keys in a new session; waits up to timeoutMs for the desktop (and the user, where it
    // asks). Null with a technical detail when the portal lacks the interface or offers a version
    // below 1, has no backend for it, or refuses the keys.
    static std::unique_ptr<CPortalShortcuts> Create(const std::vector<Key>& keys, int timeoutMs, std::string* pDetail);
    ~CPortalShortcuts() override;

    // Non-zero when the desktop bound the key with this id; it is pressed as the desktop says
    // (GetTrigger), which need not be the combination given.
    int RegisterHotKey(int id, int modifiers, int vk) override;
    void UnregisterHotKey(int id) override;
    void SetHandler(Handler handler) override { m_handler = std::move(handler); }

    // How the desktop says the key with this id is pressed; empty when it did not bind it.
    std::string GetTrigger(int id) const;

private Q_SLOTS:
    void OnActivated(const QDBusObjectPath& session, const QString& shortcut, qulonglong timestamp,
                     const QVariantMap& options);

private:
    CPortalShortcuts();
    void Close();

    QDBusConnection m_bus;
    QString m_session;
    std::map<std::string, int> m_ids;      // the portal's shortcut id -> our id
    std::map<int, std::string> m_triggers; // our id -> how it is pressed, for each bound key
    std::set<int> m_registered;
    Handler m_handler;
};
