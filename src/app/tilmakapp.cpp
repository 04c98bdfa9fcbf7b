#include "app/tilmakapp.h"

#include <csignal>
#include <cstdio>
#include <optional>
#include <vector>

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include "app/aboutdlg.h"
#include "app/commandline.h"
#include "app/commandtable.h"
#include "app/helpwindow.h"
#include "app/hotkeycommand.h"
#include "app/kwinservices.h"
#include "app/mainframe.h"
#include "app/portalservices.h"
#include "app/programend.h"
#include "app/sessionfacts.h"
#include "app/waylandservices.h"
#include "app/x11services.h"
#include "capture/tilmakdoc.h"
#include "framework/doctemplate.h"
#include "framework/messagebox.h"
#include "framework/uilanguage.h"
#include "imaging/pixelmemory.h"
#include "platform/hotkeyforward.h"
#include "platform/kwin/kglobalaccelhotkeys.h"
#include "platform/kwin/kwinpointer.h"
#include "platform/kwin/kwinscreen.h"
#include "platform/portal/remotepointer.h"
#include "platform/portal/streamscreen.h"
#include "platform/wayland/qtsocketpump.h"
#include "platform/wayland/swayhotkeys.h"
#include "platform/wayland/waylandconnection.h"
#include "platform/wayland/wlrpointer.h"
#include "platform/wayland/wlrscreen.h"
#include "platform/x11/qtmainwindow.h"
#include "platform/x11/qtmainwindowtimer.h"
#include "platform/x11/x11hotkeys.h"
#include "platform/x11/x11pointer.h"
#include "platform/x11/x11screen.h"
#include "platform/x11/x11windowrects.h"
#include "text/uitext.h"
#include "view/tilmakview.h"

namespace {

void Complain(const std::string& text)
{
    std::fprintf(stderr, "tilmak: %s\n", text.c_str());
}

// What --help, --version or a command line that cannot be read ask for, printed without a
// window, in the interface's language: 0 after help or version, 2 for a refused command line.
int AnswerOnTerminal(int& argc, char** argv)
{
    QCoreApplication app(argc, argv);
    InstallUiLanguage(UiLanguageFromEnvironment());
    const ParsedCommandLine commandLine = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!commandLine.error.isEmpty()) {
        const QString text =
            QStringLiteral("tilmak: %1\n%2\n%3\n")
                .arg(commandLine.error, CommandLineUsage(), Tr::tr("请用“tilmak --help”查看更多信息。"));
        std::fputs(text.toLocal8Bit().constData(), stderr);
        return 2;
    }
    const QString text = commandLine.Has("--help") ? CommandLineHelp() : CommandLineVersion();
    std::fputs(text.toLocal8Bit().constData(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// How long the user may take to answer the desktop's dialog.
constexpr int kPortalDialogTimeoutMs = 300000;
// How long the toolkit's teardown may take once everything is saved; it takes milliseconds.
constexpr std::chrono::seconds kToolkitTeardownBound{5};

// Ends the toolkit; the status is the program's.
int EndToolkit(std::unique_ptr<QCoreApplication> pApp, int status)
{
    EndWithin([&] { pApp.reset(); }, kToolkitTeardownBound, status);
    return status;
}

} // namespace

CTilmakApp::CTilmakApp()
{
    OnCommand(ID_FILE_NEW, [this] { m_pMainWnd->GetDocTemplate().OnFileNew(); });
    OnCommand(ID_FILE_OPEN, [this] { m_pMainWnd->GetDocTemplate().OnFileOpen(); });
    OnCommand(ID_APP_EXIT, [this] { m_pMainWnd->close(); });
    OnCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
    OnCommand(ID_HELP_CONTENTS, [this] { OnHelp(); });
}

CTilmakApp::~CTilmakApp()
{
    // Whatever ExitInstance has not ended yet ends before the services it uses.
    delete m_pMainWnd;
    m_pMainWnd = nullptr;
    delete m_pHelpWindow.data();
}

ICaptureTarget* CTilmakApp::GetActiveDoc() const
{
    return m_pMainWnd ? m_pMainWnd->GetActiveDocument() : nullptr;
}

void CTilmakApp::SetOptionsHandler(std::function<void()> handler)
{
    // An empty handler leaves the command unanswered, hence disabled.
    OnCommand(ID_CAPTURE_OPTIONS, std::move(handler));
}

int CTilmakApp::Run(int& argc, char** argv)
{
    if (const std::optional<int> forwarded = ForwardHotKeyFromCommandLine(argc, argv))
        return *forwarded;

    // --help, --version and a command line that cannot be read are answered on the terminal,
    // before anything needs a display.
    const std::vector<std::string> args(argv + 1, argv + argc);
    const ParsedCommandLine commandLine = ParseCommandLine(args);
    if (!commandLine.error.isEmpty() || commandLine.Has("--help") || commandLine.Has("--version"))
        return AnswerOnTerminal(argc, argv);

    // Before any window: the one place that picks how the program reaches the desktop. Without a
    // way to grab and drag, the program can do nothing of what it is for: say what is wrong and
    // what to do.
    const SessionFacts facts = ReadSessionFacts();
    const PlatformChoice choice = ChoosePlatform(facts);
    std::vector<PlatformFailure> failures; // reasons as untranslated texts, but for X11's
    X11Diagnosis diag;
    for (PlatformKind kind : choice.candidates) {
        if (kind == PlatformKind::X11) {
            if (std::shared_ptr<CX11Connection> connection = CX11Connection::Open(true, &diag)) {
                m_pX11 = std::make_unique<CX11Services>();
                m_pX11->connection = std::move(connection);
                m_bXWayland = diag.bXWayland;
                break;
            }
            failures.push_back({kind, {}});
        } else if (kind == PlatformKind::Wlroots) {
            auto services = std::make_unique<CWaylandServices>();
            std::string reason;
            bool bFinal = false;
            if (services->Create(&reason, &bFinal)) {
                m_pWayland = std::move(services);
                break;
            }
            failures.push_back({kind, reason});
            // sway runs XWayland as well, where native map windows grab black: the user is told
            // what to mend instead.
            if (bFinal)
                break;
        } else if (kind == PlatformKind::Portal) {
            // The session itself, with the desktop's dialog, starts once the interface runs.
            std::string reason;
            if (CPortalServices::Probe(&reason)) {
                m_pPortal = std::make_unique<CPortalServices>();
                break;
            }
            failures.push_back({kind, reason});
        } else if (kind == PlatformKind::KWin) {
            auto services = std::make_unique<CKWinServices>();
            std::string reason;
            if (services->Create(&reason)) {
                m_pKWin = std::move(services);
                break;
            }
            failures.push_back({kind, reason});
        }
    }
    if (!m_pX11 && !m_pWayland && !m_pPortal && !m_pKWin) {
        const bool bOnlyX11 = choice.candidates == std::vector<PlatformKind>{PlatformKind::X11};
        // Where a window can be shown, the user sees the message where they started the program.
        const char* pBoxPlatform = nullptr;
        if (!bOnlyX11 && !choice.candidates.empty() && CWaylandConnection::Open())
            pBoxPlatform = "wayland";
        else if (diag.problem == X11Problem::NoXTest)
            pBoxPlatform = "xcb";
        if (pBoxPlatform)
            qputenv("QT_QPA_PLATFORM", pBoxPlatform);
        std::unique_ptr<QCoreApplication> pApp;
        if (pBoxPlatform)
            pApp = std::make_unique<QApplication>(argc, argv);
        else
            pApp = std::make_unique<QCoreApplication>(argc, argv);
        InstallUiLanguage(UiLanguageFromEnvironment());
        // The texts are composed once the interface's language is known.
        for (PlatformFailure& failure : failures)
            if (failure.kind == PlatformKind::X11)
                failure.reason = GetX11ProblemText(diag);
        std::string text;
        if (choice.candidates.empty())
            text = ChoosePlatform(facts).error;
        else if (bOnlyX11)
            text = GetX11ProblemText(diag);
        else
            text = NoPlatformText(failures);
        Complain(text);
        if (pBoxPlatform)
            AfxMessageBox(QString::fromStdString(text), MB_OK | MB_ICONSTOP);
        return EndToolkit(std::move(pApp), 1);
    }

    // The framing window is placed by its position on the screen, which only X11 tells a
    // program: the windows are X11 windows wherever there is an X server (XWayland included),
    // native Wayland windows only where there is none.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (m_pX11 && (platform.isEmpty() || platform.contains("wayland")))
        qputenv("QT_QPA_PLATFORM", "xcb");
    else if ((m_pWayland || m_pPortal || m_pKWin) && platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "wayland" : "xcb");

    // Only the toolkit's own options reach it.
    std::vector<char*> toolkitArgv{argv[0]};
    for (const std::string& arg : commandLine.toolkitArguments)
        toolkitArgv.push_back(const_cast<char*>(arg.c_str()));
    toolkitArgv.push_back(nullptr);
    int toolkitArgc = static_cast<int>(toolkitArgv.size()) - 1;
    auto pApp = std::make_unique<QApplication>(toolkitArgc, toolkitArgv.data());
    QApplication::setApplicationName(QStringLiteral("Tilmak"));
    QApplication::setApplicationVersion(QString::fromLatin1(kTilmakVersion));
    QGuiApplication::setDesktopFileName(QStringLiteral("tilmak"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tilmak.svg")));
    // The program ends with its main window, even while the help window is open.
    QApplication::setQuitOnLastWindowClosed(false);
    // The locale at start chooses the language: zh_* Chinese, anything else English.
    InstallUiLanguage(UiLanguageFromEnvironment());
    // A way tried before the one that started works here only with the user's help (KWin trusts
    // only the installed program): whoever starts the program from a terminal learns why.
    for (const PlatformFailure& failure : failures)
        if (failure.kind == PlatformKind::KWin)
            Complain(std::string(PlatformName(failure.kind)) + ": " + TrText(failure.reason.c_str()));

    QStringList arguments;
    if (!commandLine.fileName.empty())
        arguments << QString::fromLocal8Bit(commandLine.fileName.c_str());
    if (!InitInstance(arguments)) {
        ExitInstance();
        return EndToolkit(std::move(pApp), 1);
    }

    if (diag.bXWayland) {
        Complain(GetXWaylandNoteText());
        QTimer::singleShot(0, m_pMainWnd, [] {
            AfxMessageBox(QString::fromStdString(GetXWaylandNoteText()), MB_OK | MB_ICONINFORMATION);
        });
    }
    const int nResult = QApplication::exec();
    const int nExit = ExitInstance();
    return EndToolkit(std::move(pApp), nResult ? nResult : nExit);
}

bool CTilmakApp::InitPlatform()
{
    if (m_pPortal) {
        std::string text;
        if (!m_pPortal->Start(m_iniFile, kPortalDialogTimeoutMs, &text)) {
            // Without the user's consent nothing can be grabbed or dragged: say so and what to do.
            Complain(text);
            AfxMessageBox(QString::fromStdString(text), MB_OK | MB_ICONSTOP);
            return false;
        }
        StartPortalShortcuts();
        m_pPortal->WatchStream([this](const std::string& said) {
            // The automatic capture stops rather than paste failed grabs; what was captured stays.
            PreTranslateMessage(TilmakMessage::HotKey(AUTOSTOP));
            Complain(said);
            AfxMessageBox(QString::fromStdString(said), MB_OK | MB_ICONSTOP);
        });
        m_pPortal->timer->SetHandler([this](int nId) { PreTranslateMessage(TilmakMessage::Timer(nId)); });
        SetMainWindowTimer(m_pPortal->timer.get());
        StartHotKeyForwarding();
        return true;
    }
    if (m_pKWin) {
        hotKeyDelivery = HotKeyDelivery::KGlobalAccel;
        const bool bHotKeys = m_pKWin->CreateHotKeys([this](int id) {
            const CHotKey* pKey = FindHotKey(id);
            return pKey ? Tr::tr(pKey->description.c_str()).toStdString() : std::string();
        });
        if (!bHotKeys) {
            hotKeyDelivery = HotKeyDelivery::CommandLine;
            TellHotKeysByCommandLine(Tr::tr("KDE 的全局快捷键服务（kglobalaccel）没有应答，抓图无法注册全局热键。"));
        }
        m_pKWin->timer->SetHandler([this](int nId) { PreTranslateMessage(TilmakMessage::Timer(nId)); });
        SetMainWindowTimer(m_pKWin->timer.get());
        SetHotKeyService(m_pKWin->hotKeys.get());
        StartHotKeyForwarding();
        return true;
    }
    if (m_pWayland) {
        hotKeyDelivery = HotKeyDelivery::SwayBinding;
        if (!m_pWayland->CreateHotKeys()) {
            hotKeyDelivery = HotKeyDelivery::CommandLine;
            TellHotKeysByCommandLine(Tr::tr("这个合成器不让抓图注册全局热键（sway 的 IPC 没有应答）。"));
        }
        m_pWayland->timer->SetHandler([this](int nId) { PreTranslateMessage(TilmakMessage::Timer(nId)); });
        SetMainWindowTimer(m_pWayland->timer.get());
        SetHotKeyService(m_pWayland->hotKeys.get());
        StartHotKeyForwarding();
        return true;
    }
    if (!m_pX11 || !m_pX11->connection)
        return false;
    X11Diagnosis diag;
    m_pX11->Create(m_pX11->connection, &diag);
    if (!m_pX11->hotKeys) {
        // Captures are driven by hotkeys: without them the user must know at once.
        const std::string text = Tr::tr("无法注册全局热键。").toStdString() + "\n\n" + GetX11ProblemText(diag);
        Complain(text);
        QTimer::singleShot(0, [text] { AfxMessageBox(QString::fromStdString(text), MB_OK | MB_ICONSTOP); });
    }
    m_pX11->timer->SetHandler([this](int nId) { PreTranslateMessage(TilmakMessage::Timer(nId)); });
    SetMainWindowTimer(m_pX11->timer.get());
    SetHotKeyService(m_pX11->hotKeys.get());
    StartHotKeyForwarding();
    return true;
}

void CTilmakApp::TellHotKeysByCommandLine(const QString& why)
{
    // The capture still works with hotkeys bound in the desktop's own settings.
    std::string names;
    for (int id = 1; id <= kHotKeyCount; ++id)
        names += std::string(id > 1 ? ", " : "") + HotKeyForwardName(id);
    const std::string text = (why + QStringLiteral("\n\n") +
                              Tr::tr("请在桌面的键盘设置中把按键绑定到命令“tilmak --hotkey 名称”，名称为：%1。")
                                  .arg(QString::fromStdString(names)))
                                 .toStdString();
    Complain(text);
    QTimer::singleShot(0, [text] { AfxMessageBox(QString::fromStdString(text), MB_OK | MB_ICONINFORMATION); });
}

void CTilmakApp::StartPortalShortcuts()
{
    hotKeyDelivery = HotKeyDelivery::CommandLine;
    hotKeyTriggers.clear();
    std::vector<CPortalShortcuts::Key> keys;
    for (int id = 1; id <= kHotKeyCount; ++id) {
        const CHotKey& binding = GetHotKey(static_cast<HotKeyId>(id));
        keys.push_back({id, HotKeyForwardName(id), TrText(binding.description.c_str()), binding.modifiers, binding.vk});
    }
    // Where the desktop has no backend for them (GNOME 43) the command line is the way, as the
    // options page says; nothing to complain of.
    std::string detail;
    if (!m_pPortal->StartShortcuts(keys, kPortalDialogTimeoutMs, &detail))
        return;
    hotKeyDelivery = HotKeyDelivery::PortalShortcuts;
    for (int id = 1; id <= kHotKeyCount; ++id)
        if (const std::string trigger = m_pPortal->shortcuts->GetTrigger(id); !trigger.empty())
            hotKeyTriggers[id] = trigger;
    SetHotKeyService(m_pPortal->shortcuts.get());
}

void CTilmakApp::StartHotKeyForwarding()
{
    std::string error;
    m_pForward = CHotKeyForwardServer::Create(HotKeyForwardSocketPath(), &error);
    if (!m_pForward) {
        // The program's own hotkeys still work; only the command line cannot reach this one.
        Complain(error);
        return;
    }
    m_pForward->SetHandler([this](int nId) { PreTranslateMessage(TilmakMessage::HotKey(nId)); });
    CHotKeyForwardServer* pServer = m_pForward.get();
    m_pForwardPump =
        std::make_unique<CQtSocketPump>(pServer->GetFileDescriptor(), [pServer] { pServer->ProcessPendingEvents(); });
}

void CTilmakApp::ConnectPlatform(CMainFrame* pFrame)
{
    CapturePlatform platform;
    if (m_pPortal) {
        m_pPortal->AttachMainWindow(pFrame);
        platform.pScreen = m_pPortal->screen.get();
        platform.pPointer = m_pPortal->pointer.get();
        platform.pMainWindow = m_pPortal->mainWindow.get();
        pFrame->GetActiveDocument()->SetPlatform(platform);
        return;
    }
    if (m_pKWin) {
        m_pKWin->AttachMainWindow(pFrame);
        platform.pScreen = m_pKWin->screen.get();
        platform.pPointer = m_pKWin->pointer.get();
        platform.pMainWindow = m_pKWin->mainWindow.get();
        pFrame->GetActiveDocument()->SetPlatform(platform);
        return;
    }
    if (m_pWayland) {
        m_pWayland->AttachMainWindow(pFrame);
        platform.pScreen = m_pWayland->screen.get();
        platform.pPointer = m_pWayland->pointer.get();
        platform.pMainWindow = m_pWayland->mainWindow.get();
        pFrame->GetActiveDocument()->SetPlatform(platform);
        return;
    }
    if (!m_pX11)
        return;
    m_pX11->AttachMainWindow(pFrame);
    platform.pScreen = m_pX11->screen.get();
    platform.pPointer = m_pX11->pointer.get();
    platform.pMainWindow = m_pX11->mainWindow.get();
    platform.pClock = &m_pX11->clock;
    platform.pWindowRects = m_pX11->windowRects.get();
    pFrame->GetActiveDocument()->SetPlatform(platform);
    if (CX11LockState* pLocks = m_pX11->locks.get())
        pFrame->SetLockStateSource([pLocks] { return pLocks->Read(); });
    // A Wayland compositor places an X client's windows as it likes (sway tiles them beside the
    // map program and moves the map): the panel only where the X server's window manager is asked.
    if (!m_bXWayland)
        pFrame->EnableProgressPanel([this] { return QString::fromStdString(GetHotKey(AUTOSTOP).GetDisplayText()); });
}

bool CTilmakApp::InitInstance(const QStringList& arguments)
{
    // A save that reaches the file-size limit (ulimit -f) must fail with EFBIG and be reported,
    // not end the program and the unsaved capture with it.
    std::signal(SIGXFSZ, SIG_IGN);
    // Dialogs host no foreign controls and the help window opens on demand: nothing to set up
    // before the settings.
    LoadSettings();
    // Mosaics too large for memory are paged to a file there instead of ending the program.
    SetPixelScratchFolder(scratch.empty() ? DefaultScratchFolder() : scratch);
    if (!InitPlatform())
        return false;

    auto* pFrame = new CMainFrame();
    if (!pFrame->Create(this)) {
        delete pFrame;
        return false;
    }
    m_pMainWnd = pFrame;
    pFrame->onClosed = [] { QCoreApplication::quit(); };
    pFrame->GetActiveDocument()->SetCaptureSettings(GetCaptureSettings());
    ConnectPlatform(pFrame);
    // Whichever window system serves the capture, its automatic steps are timed by the main
    // window's timer, whose ticks come back through the message filter.
    CTilmakDoc* pDoc = pFrame->GetActiveDocument();
    CapturePlatform platform = pDoc->GetPlatform();
    platform.pTimer = GetMainWindowTimer();
    pDoc->SetPlatform(platform);
    if (m_frameCreated)
        m_frameCreated(pFrame);

    // The command line, its options taken out by Run, names at most a file to open as the document.
    const QString fileName = arguments.isEmpty() ? QString() : arguments.front();
    if (!pFrame->GetDocTemplate().OpenDocumentFile(fileName))
        return false;

    pFrame->show();
    // Only now: opening the document above forgets any capture kept before.
    pDoc = pFrame->GetActiveDocument();
    if (pDoc->SetRecoveryFolder(CRecoveryStore::DefaultFolder()) && fileName.isEmpty())
        QTimer::singleShot(0, pFrame, [pFrame] { OfferKeptCapture(pFrame); });
    return true;
}

void CTilmakApp::OfferKeptCapture(CMainFrame* pFrame)
{
    CTilmakDoc* pDoc = pFrame->GetActiveDocument();
    const auto refuse = [pDoc] {
        if (pDoc->GetRecoveryRefusal() == RecoveryRefusal::DiskFull) {
            // Nothing is removed: the capture can be taken back once there is room.
            AfxMessageBox(Tr::tr("无法恢复上次的抓图：磁盘已满。\n\n这次抓图仍保留在 %1 中，请腾出磁盘空间后"
                                 "重新启动抓图程序来恢复它。在此之前，新的抓图不会为恢复而保留。")
                              .arg(QString::fromStdString(CRecoveryStore::DefaultFolder())),
                          MB_OK | MB_ICONSTOP);
            return;
        }
        AfxMessageBox(Tr::tr("无法恢复上次的抓图：保存的数据不完整或无法读取。"), MB_OK | MB_ICONSTOP);
        pDoc->DiscardKeptCapture();
    };
    RecoveryState state;
    if (!pDoc->FindRecoverableCapture(state)) {
        if (pDoc->GetRecoveryRefusal() != RecoveryRefusal::None)
            refuse();
        return;
    }
    const QString text = Tr::tr("上次的抓图没有保存就中断了（%1 x %2 像素的地图，已抓 %3 块）。\n\n"
                                "是否恢复这次抓图？恢复后可以保存；要从中断处继续，请保持地图程序中的地图位置不变，"
                                "打开“开始抓图”后按自动抓图快捷键。选择“否”将丢弃这次抓图。")
                             .arg(state.mapWidth)
                             .arg(state.mapHeight)
                             .arg(state.tiles);
    if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) != IDYES) {
        pDoc->DiscardKeptCapture();
        return;
    }
    if (!pDoc->RecoverCapture())
        refuse();
}

int CTilmakApp::ExitInstance()
{
    delete m_pHelpWindow.data();
    delete m_pMainWnd;
    m_pMainWnd = nullptr;
    SetHotKeyService(nullptr);
    SetMainWindowTimer(nullptr);
    m_pForwardPump.reset();
    m_pForward.reset();
    m_pWayland.reset();
    m_pPortal.reset();
    m_pKWin.reset();
    m_pX11.reset();
    return 0;
}

void CTilmakApp::OnAppAbout()
{
    CAboutDlg dlg(m_pMainWnd, QString::fromStdString(GetSettingsPath()));
    dlg.exec();
}

void CTilmakApp::OnHelp()
{
    if (!m_pHelpWindow)
        m_pHelpWindow = new CHelpWindow();
    m_pHelpWindow->DisplayTopic(QStringLiteral("index.htm"));
}
