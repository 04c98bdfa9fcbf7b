#include "platform/kwin/kwinscreen.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QImage>
#include <QVariantMap>

#include "platform/wayland/waylandconnection.h"

namespace {

const char kService[] = "org.kde.KWin.ScreenShot2";
const char kPath[] = "/org/kde/KWin/ScreenShot2";
const char kInterface[] = "org.kde.KWin.ScreenShot2";
// How long KWin may take to render and send one picture, however busy the machine.
constexpr int kCallTimeoutMs = 20000;

// Reads the pipe to its end while the call runs (KWin writes the picture from a thread of its
// own after or while it answers; a pipe holds far less than a picture). Stops when `bStop` is set
// and nothing more arrives.
class CPipeReader {
public:
    explicit CPipeReader(int fd) : m_fd(fd), m_thread([this] { Run(); }) {}
    ~CPipeReader()
    {
        Finish();
        close(m_fd);
    }
    // Waits for the end of the picture; after a failed call only briefly.
    std::vector<std::uint8_t>& Finish(bool bCallFailed = false)
    {
        if (bCallFailed)
            m_bStop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_data;
    }
    bool Failed() const { return m_bFailed; }

private:
    void Run()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCallTimeoutMs);
        std::uint8_t chunk[1 << 16];
        for (;;) {
            pollfd p{m_fd, POLLIN, 0};
            const int ready = poll(&p, 1, 50);
            if (ready < 0 && errno != EINTR) {
                m_bFailed = true;
                return;
            }
            if (ready <= 0) {
                if (m_bStop || std::chrono::steady_clock::now() > deadline) {
                    m_bFailed = !m_bStop;
                    return;
                }
                continue;
            }
            const ssize_t n = read(m_fd, chunk, sizeof chunk);
            if (n == 0)
                return; // every writer has closed its end: the picture is complete
            if (n < 0) {
                if (errno == EINTR || errno == EAGAIN)
                    continue;
                m_bFailed = true;
                return;
            }
            m_data.insert(m_data.end(), chunk, chunk + n);
        }
    }

    int m_fd;
    std::vector<std::uint8_t> m_data;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bFailed{false};
    std::thread m_thread;
};

// 32-bit layouts whose bytes are blue, green, red, alpha in memory, and red, green, blue, alpha.
bool IsBgrx(uint format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

bool IsRgbx(uint format)
{
    return format == QImage::Format_RGBX8888 || format == QImage::Format_RGBA8888 ||
           format == QImage::Format_RGBA8888_Premultiplied;
}

uint UIntOf(const QVariantMap& map, const char* key)
{
    return map.value(QString::fromLatin1(key)).toUInt();
}

QDBusConnection Bus(const std::string& name)
{
    return QDBusConnection(QString::fromStdString(name));
}

} // namespace

CKWinScreen::CKWinScreen(std::shared_ptr<CWaylandConnection> connection)
    : m_connection(std::move(connection)),
      m_busName("tilmak-kwin-screen-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)))
{
    QDBusConnection::connectToBus(QDBusConnection::SessionBus, QString::fromStdString(m_busName));
}

CKWinScreen::~CKWinScreen()
{
    QDBusConnection::disconnectFromBus(QString::fromStdString(m_busName));
}

ScreenSize CKWinScreen::GetScreenSize() const
{
    return {m_connection->GetOutputWidth(), m_connection->GetOutputHeight()};
}

std::unique_ptr<CScreenBitmap> CKWinScreen::Grab(const CRect& rc)
{
    KWinGrabError error = KWinGrabError::None;
    std::string detail;
    return Grab(rc, &error, &detail);
}

std::unique_ptr<CScreenBitmap> CKWinScreen::Grab(const CRect& rcAsked, KWinGrabError* pError, std::string* pDetail)
{
    *pError = KWinGrabError::Failed;
    const CRect rc = ClipGrabRect(rcAsked, GetScreenSize());
    if (rc.IsRectEmpty())
        return nullptr;
    const QDBusConnection bus = Bus(m_busName);
    if (!bus.isConnected()) {
        *pError = KWinGrabError::NoService;
        *pDetail = "no session bus";
        return nullptr;
    }

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *pDetail = std::strerror(errno);
        return nullptr;
    }
    CPipeReader reader(fds[0]);
    QDBusMessage reply;
    {
        // The message and its copy of the write end go before the reader waits for the end.
        QDBusMessage call =
            QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                           QString::fromLatin1(kInterface), QStringLiteral("CaptureArea"));
        QVariantMap options;
        options.insert(QStringLiteral("include-cursor"), false);
        options.insert(QStringLiteral("native-resolution"), true);
        call << int(rc.left) << int(rc.top) << uint(rc.Width()) << uint(rc.Height()) << options
             << QVariant::fromValue(QDBusUnixFileDescriptor(fds[1]));
        close(fds[1]);
        reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    }
    const bool bCallFailed = reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty();
    std::vector<std::uint8_t>& data = reader.Finish(bCallFailed);
    if (bCallFailed) {
        const QString name = reply.errorName();
        if (name.endsWith(QStringLiteral(".NoAuthorized")) || name.endsWith(QStringLiteral(".NotAuthorized")) ||
            name == QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"))
            *pError = KWinGrabError::NotAuthorized;
        else if (name == QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown") ||
                 name == QStringLiteral("org.freedesktop.DBus.Error.UnknownObject") ||
                 name == QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"))
            *pError = KWinGrabError::NoService;
        *pDetail = (name + QStringLiteral(": ") + reply.errorMessage()).toStdString();
        return nullptr;
    }

    const QVariantMap results = qdbus_cast<QVariantMap>(reply.arguments().front());
    const uint width = UIntOf(results, "width");
    const uint height = UIntOf(results, "height");
    const uint stride = UIntOf(results, "stride");
    const uint format = UIntOf(results, "format");
    if (width != uint(rc.Width()) || height != uint(rc.Height()) || stride < width * 4 ||
        !(IsBgrx(format) || IsRgbx(format))) {
        *pError = KWinGrabError::WrongPicture;
        *pDetail = "picture " + std::to_string(width) + "x" + std::to_string(height) + " format " +
                   std::to_string(format) + " for " + std::to_string(rc.Width()) + "x" + std::to_string(rc.Height());
        return nullptr;
    }
    if (reader.Failed() || data.size() != std::size_t(stride) * height) {
        *pDetail =
            "picture of " + std::to_string(data.size()) + " bytes, not " + std::to_string(std::size_t(stride) * height);
        return nullptr;
    }
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(std::move(data));
    std::uint8_t* bits = pixels->data();
    if (IsRgbx(format))
        for (uint y = 0; y < height; ++y) {
            std::uint8_t* p = bits + std::size_t(y) * stride;
            for (uint x = 0; x < width; ++x, p += 4)
                std::swap(p[0], p[2]);
        }
    *pError = KWinGrabError::None;
    return std::make_unique<CScreenBitmap>(rc.Width(), rc.Height(), stride, bits, std::move(pixels));
}
