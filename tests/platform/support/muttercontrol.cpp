#include "muttercontrol.h"

#include <functional>
#include <thread>

#include <linux/input-event-codes.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QEventLoop>
#include <QPoint>
#include <QTimer>

#include "platform/portal/pipewireframes.h"
#include "platform/portal/streamscreen.h"
#include "waitfor.h"

namespace {

using tilmaktest::WaitFor;

const QString kRemoteService = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
const QString kCastService = QStringLiteral("org.gnome.Mutter.ScreenCast");

QDBusMessage Call(const QString& service, const QString& path, const QString& iface, const QString& method,
                  const QList<QVariant>& args = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, iface, method);
    message.setArguments(args);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, 10000);
}

// The portal's dialog stands in the middle of the screen; its buttons and the switch for the
// remote interaction lie at fixed offsets from there.
struct DialogPoints {
    int cx, cy;
    QPoint Cancel() const { return {cx - 210, cy - 128}; }
    QPoint Share() const { return {cx + 212, cy - 127}; }
    QPoint PointerSwitch() const { return {cx + 190, cy + 72}; }
    QPoint PointerSwitchTrack() const { return {cx + 172, cy + 72}; }
    QPoint ShareBackground() const { return {cx + 185, cy - 135}; }
};

// Whether the pixel is the desktop's accent blue (the default button, a switch that is on).
bool IsAccent(IScreen& screen, QPoint p)
{
    auto bitmap = screen.Grab(CRect(p.x(), p.y(), p.x() + 1, p.y() + 1));
    if (!bitmap)
        return false;
    const std::uint8_t* px = bitmap->GetBits(); // blue, green, red
    return px[2] < 90 && px[1] > 100 && px[1] < 160 && px[0] > 190;
}

} // namespace

CMutterControl::CMutterControl()
{
    QDBusMessage reply = Call(kRemoteService, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"), kRemoteService,
                              QStringLiteral("CreateSession"));
    if (reply.type() != QDBusMessage::ReplyMessage)
        return;
    m_remote = reply.arguments().value(0).value<QDBusObjectPath>();
    reply = Call(kRemoteService, m_remote.path(), QStringLiteral("org.freedesktop.DBus.Properties"),
                 QStringLiteral("Get"), {kRemoteService + QStringLiteral(".Session"), QStringLiteral("SessionId")});
    const QString id = reply.arguments().value(0).value<QDBusVariant>().variant().toString();
    reply = Call(kCastService, QStringLiteral("/org/gnome/Mutter/ScreenCast"), kCastService,
                 QStringLiteral("CreateSession"), {QVariantMap{{QStringLiteral("remote-desktop-session-id"), id}}});
    if (reply.type() != QDBusMessage::ReplyMessage)
        return;
    const QString castSession = reply.arguments().value(0).value<QDBusObjectPath>().path();
    // The primary monitor, without the pointer.
    reply = Call(kCastService, castSession, kCastService + QStringLiteral(".Session"), QStringLiteral("RecordMonitor"),
                 {QString(), QVariantMap{{QStringLiteral("cursor-mode"), QVariant::fromValue<uint>(0)}}});
    if (reply.type() != QDBusMessage::ReplyMessage)
        return;
    m_stream = reply.arguments().value(0).value<QDBusObjectPath>();
    QDBusConnection::sessionBus().connect(kCastService, m_stream.path(), kCastService + QStringLiteral(".Stream"),
                                          QStringLiteral("PipeWireStreamAdded"), this, SLOT(OnStreamAdded(uint)));
    Call(kRemoteService, m_remote.path(), kRemoteService + QStringLiteral(".Session"), QStringLiteral("Start"));
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (m_node)
            loop.quit();
    });
    poll.start(10);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    if (!m_node)
        return;
    std::string error;
    std::shared_ptr<CPipeWireFrames> frames = CPipeWireFrames::Open(-1, m_node, &error);
    if (frames && frames->WaitForFirstFrame(std::chrono::seconds(10))) {
        m_frames = frames;
        m_screen = std::make_unique<CStreamScreen>(frames);
    }
}

CMutterControl::~CMutterControl()
{
    m_screen.reset();
    m_frames.reset();
    if (!m_remote.path().isEmpty())
        Call(kRemoteService, m_remote.path(), kRemoteService + QStringLiteral(".Session"), QStringLiteral("Stop"));
}

void CMutterControl::OnStreamAdded(uint node)
{
    m_node = node;
}

void CMutterControl::Click(int x, int y)
{
    const QString session = kRemoteService + QStringLiteral(".Session");
    // mutter may drop a new pointer device's first event while the device joins the seat: each
    // click moves twice.
    for (int i = 0; i < 2; ++i) {
        Call(kRemoteService, m_remote.path(), session, QStringLiteral("NotifyPointerMotionAbsolute"),
             {m_stream.path(), double(x), double(y)});
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    for (bool bDown : {true, false}) {
        Call(kRemoteService, m_remote.path(), session, QStringLiteral("NotifyPointerButton"), {int(BTN_LEFT), bDown});
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
}

void CMutterControl::PressKey(unsigned keysym)
{
    const QString session = kRemoteService + QStringLiteral(".Session");
    for (bool bDown : {true, false}) {
        Call(kRemoteService, m_remote.path(), session, QStringLiteral("NotifyKeyboardKeysym"),
             {QVariant::fromValue<uint>(keysym), bDown});
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
}

std::string CMutterControl::AnswerPortalDialog(DialogAnswer answer)
{
    const ScreenSize size = GetScreen().GetScreenSize();
    const DialogPoints dialog{size.cx / 2, size.cy / 2};
    if (!WaitFor([&] { return IsAccent(GetScreen(), dialog.ShareBackground()); }, std::chrono::seconds(30)))
        return "no dialog";
    if (answer == DialogAnswer::Cancel) {
        Click(dialog.Cancel().x(), dialog.Cancel().y());
        return {};
    }
    std::string failure;
    if (answer == DialogAnswer::Share) {
        Click(dialog.PointerSwitch().x(), dialog.PointerSwitch().y());
        if (!WaitFor([&] { return IsAccent(GetScreen(), dialog.PointerSwitchTrack()); }, std::chrono::seconds(10)))
            failure = "the remote interaction is not on";
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the switch's animation
    }
    Click(dialog.Share().x(), dialog.Share().y());
    return failure;
}
