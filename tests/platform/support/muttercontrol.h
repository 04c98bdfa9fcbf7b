// CMutterControl: the test's own hands on the headless GNOME session, through mutter's private
// remote-desktop and screen-cast D-Bus interfaces (which ask nobody): it sees the whole screen,
// dialogs included, and clicks on it. The portal tests answer the desktop's consent dialogs with it,
// as a user would with the mouse.
#pragma once

#include <memory>
#include <string>

#include <QDBusObjectPath>
#include <QObject>

#include "platform/screen.h"

class CPipeWireFrames;

// How the user answers the portal's dialog.
enum class DialogAnswer { Share, ShareWithoutPointer, Cancel };

class CMutterControl : public QObject {
    Q_OBJECT
public:
    CMutterControl();
    ~CMutterControl() override;

    // Whether the session and its screen cast run.
    bool IsReady() const { return m_frames != nullptr; }
    IScreen& GetScreen() { return *m_screen; }
    // A left click at a screen pixel.
    void Click(int x, int y);
    // Presses and releases a key (an X keysym) on the keyboard.
    void PressKey(unsigned keysym);
    // Waits for the portal's screen-sharing dialog, then answers it (Share also turns on the
    // remote interaction). Empty when done, else what went wrong.
    std::string AnswerPortalDialog(DialogAnswer answer);

public Q_SLOTS:
    void OnStreamAdded(uint node);

private:
    QDBusObjectPath m_remote;
    QDBusObjectPath m_stream;
    uint m_node = 0;
    std::shared_ptr<CPipeWireFrames> m_frames;
    std::unique_ptr<IScreen> m_screen;
};
