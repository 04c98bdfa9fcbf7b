#include "platform/portal/portalservices.h"

#include <QTimer>

#include "platform/portal/pipewireframes.h"
#include "platform/portal/portalsession.h"
#include "platform/portal/remotepointer.h"
#include "platform/portal/streamscreen.h"
#include "settings/inifile.h"
#include "text/uitext.h"

namespace {

// Where the portal's restore token is kept between runs.
const char kPortalSection[] = "Wayland";
const char kRestoreTokenKey[] = "portal_restore_token";

// How long the stream may take to show its first picture.
constexpr std::chrono::seconds kFirstFrameWait{10};

std::string WhatToDo()
{
    return TrText(QT_TRANSLATE_NOOP("Tr",
                                    "您可以：\n"
                                    "· 重新启动抓图，在桌面询问时选择要共享的显示器，打开“允许远程交互”，再点“共享”；\n"
                                    "· 确认桌面门户（xdg-desktop-portal 及其桌面后端）和 PipeWire 正在运行；\n"
                                    "· 在 X11 会话中运行抓图（登录时选择 Xorg/X11 会话）。"));
}

} // namespace

CPortalServices::CPortalServices() = default;

CPortalServices::~CPortalServices()
{
    // The pointer and the screen use the stream and the session: they go first, the session last.
    streamWatch.reset();
    shortcuts.reset();
    pointer.reset();
    screen.reset();
    frames.reset();
    session.reset();
}

bool CPortalServices::Probe(std::string* pReason)
{
    std::string detail;
    if (CPortalSession::PortalOffersRemoteDesktop(&detail))
        return true;
    *pReason = QT_TRANSLATE_NOOP("Tr", "桌面门户不提供远程桌面（指针输入）和显示器的屏幕共享。");
    return false;
}

bool CPortalServices::Start(const std::string& restoreToken, int dialogTimeoutMs, std::string* pText)
{
    PortalStartReport report;
    session = CPortalSession::Start(restoreToken, dialogTimeoutMs, &report);
    // The user's answer holds whatever becomes of the stream below.
    nextRestoreToken = report.nextToken;
    if (!session) {
        std::string what;
        switch (report.outcome) {
        case PortalOutcome::Refused:
            what =
                TrText(QT_TRANSLATE_NOOP("Tr", "您在桌面的询问中没有允许共享屏幕和远程控制，抓图无法截屏和拖动地图。"));
            break;
        case PortalOutcome::NoPointer:
            what = TrText(QT_TRANSLATE_NOOP("Tr", "桌面只共享了屏幕，没有允许远程交互，抓图无法拖动地图。"));
            break;
        case PortalOutcome::NoAnswer:
            what = TrText(QT_TRANSLATE_NOOP("Tr", "桌面关于共享屏幕和远程控制的询问没有得到回答。"));
            break;
        case PortalOutcome::NoPortal:
        case PortalOutcome::Failed:
        case PortalOutcome::Started:
            what =
                ArgText(TrText(QT_TRANSLATE_NOOP("Tr", "桌面门户未能开始共享屏幕和远程控制（%1）。")), report.detail);
            break;
        }
        *pText = what + "\n\n" + WhatToDo();
        return false;
    }
    const int fd = session->OpenPipeWireRemote();
    std::string error = "no PipeWire remote";
    std::unique_ptr<CPipeWireFrames> opened;
    if (fd >= 0)
        opened = CPipeWireFrames::Open(fd, session->GetStream().node, &error);
    if (opened && !opened->WaitForFirstFrame(kFirstFrameWait)) {
        error = opened->GetStreamError();
        if (error.empty())
            error = "no picture";
        opened.reset();
    }
    if (!opened) {
        session.reset();
        *pText = ArgText(TrText(QT_TRANSLATE_NOOP("Tr", "未能通过 PipeWire 收到共享屏幕的画面（%1）。")), error) +
                 "\n\n" + WhatToDo();
        return false;
    }
    frames = std::move(opened);
    screen = std::make_unique<CStreamScreen>(frames);
    // On a scaled monitor the frames have more pixels than the stream has coordinates: the region
    // and the drags are in the frames' pixels, the session wants stream coordinates.
    const PortalStream& stream = session->GetStream();
    const ScreenSize pixels = frames->GetFrameSize();
    const double scaleX = stream.width > 0 && pixels.cx > 0 ? double(stream.width) / pixels.cx : 1.0;
    const double scaleY = stream.height > 0 && pixels.cy > 0 ? double(stream.height) / pixels.cy : 1.0;
    pointer = std::make_unique<CRemotePointer>(session.get(), frames, CRemotePointer::kDefaultSettle, scaleX, scaleY);
    return true;
}

bool CPortalServices::Start(CIniFile& settings, int dialogTimeoutMs, std::string* pText)
{
    const int n = settings.ReadString(kPortalSection, kRestoreTokenKey, nullptr, 4096);
    std::string stored(static_cast<std::size_t>(n) + 1, '\0');
    settings.ReadString(kPortalSection, kRestoreTokenKey, stored.data(), n);
    stored.resize(static_cast<std::size_t>(n));
    const bool bStarted = Start(stored, dialogTimeoutMs, pText);
    if (nextRestoreToken != stored)
        settings.WriteString(kPortalSection, kRestoreTokenKey, nextRestoreToken.c_str());
    return bStarted;
}

void CPortalServices::WatchStream(std::function<void(const std::string& text)> ended)
{
    if (!frames)
        return;
    streamWatch = std::make_unique<QTimer>();
    QTimer* pTimer = streamWatch.get();
    QObject::connect(pTimer, &QTimer::timeout, pTimer, [this, pTimer, ended] {
        const std::string error = frames->GetStreamError();
        if (error.empty())
            return;
        pTimer->stop();
        ended(ArgText(TrText(QT_TRANSLATE_NOOP("Tr", "桌面结束了屏幕共享（%1），抓图不能再截屏和拖动地图。\n\n"
                                                     "已截取的图像仍在，可以保存；请重新启动抓图以继续截取。")),
                      error));
    });
    pTimer->start(500);
}

bool CPortalServices::StartShortcuts(const std::vector<CPortalShortcuts::Key>& keys, int timeoutMs,
                                     std::string* pDetail)
{
    shortcuts = CPortalShortcuts::Create(keys, timeoutMs, pDetail);
    return shortcuts != nullptr;
}
