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
#include "app/mainframe.h"
#include "app/programend.h"
#include "capture/tilmakdoc.h"
#include "framework/doctemplate.h"
#include "framework/messagebox.h"
#include "framework/uilanguage.h"
#include "imaging/pixelmemory.h"
#include "platform/backend.h"
#include "platform/backendfactory.h"
#include "platform/hotkeyforward.h"
#include "platform/mainwindow.h"
#include "platform/qt/qtsocketpump.h"
#include "platform/sessionfacts.h"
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
    // The ways tried that did not open, in the order tried.
    std::vector<std::pair<PlatformKind, std::unique_ptr<IPlatformBackend>>> failed;
    for (PlatformKind kind : choice.candidates) {
        std::unique_ptr<IPlatformBackend> backend = CreatePlatformBackend(kind);
        if (backend->Open()) {
            m_pBackend = std::move(backend);
            break;
        }
        const bool bFinal = backend->IsFailureFinal();
        failed.emplace_back(kind, std::move(backend));
        if (bFinal)
            break;
    }
    if (!m_pBackend) {
        // Where a window can be shown, the user sees the message where they started the program.
        const char* pBoxPlatform = nullptr;
        for (const auto& [kind, backend] : failed)
            if ((pBoxPlatform = backend->GetMessagePlatform()))
                break;
        if (pBoxPlatform)
            qputenv("QT_QPA_PLATFORM", pBoxPlatform);
        std::unique_ptr<QCoreApplication> pApp;
        if (pBoxPlatform)
            pApp = std::make_unique<QApplication>(argc, argv);
        else
            pApp = std::make_unique<QCoreApplication>(argc, argv);
        InstallUiLanguage(UiLanguageFromEnvironment());
        // The texts are composed once the interface's language is known.
        std::vector<PlatformFailure> failures;
        for (const auto& [kind, backend] : failed)
            failures.push_back({kind, backend->GetFailure()});
        failed.clear();
        const std::string text = NoBackendText(facts, failures);
        Complain(text);
        if (pBoxPlatform)
            AfxMessageBox(QString::fromStdString(text), MB_OK | MB_ICONSTOP);
        return EndToolkit(std::move(pApp), 1);
    }
    if (const std::string plugin = m_pBackend->ChooseQtPlatform(qgetenv("QT_QPA_PLATFORM").toStdString());
        !plugin.empty())
        qputenv("QT_QPA_PLATFORM", plugin.c_str());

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
    // A way tried before the one that started may work here with the user's help (KWin trusts
    // only the installed program): whoever starts the program from a terminal learns why.
    for (const auto& [kind, backend] : failed)
        if (backend->IsFailureWorthTelling())
            Complain(std::string(PlatformName(kind)) + ": " + backend->GetFailure());
    failed.clear();

    QStringList arguments;
    if (!commandLine.fileName.empty())
        arguments << QString::fromLocal8Bit(commandLine.fileName.c_str());
    if (!InitInstance(arguments)) {
        ExitInstance();
        return EndToolkit(std::move(pApp), 1);
    }
    const int nResult = QApplication::exec();
    const int nExit = ExitInstance();
    return EndToolkit(std::move(pApp), nResult ? nResult : nExit);
}

bool CTilmakApp::InitPlatform()
{
    if (!m_pBackend)
        return false;
    PlatformHost host;
    host.pSettings = &m_iniFile;
    for (int id = 1; id <= kHotKeyCount; ++id) {
        const CHotKey& binding = GetHotKey(static_cast<HotKeyId>(id));
        host.hotKeys.push_back({id, TrText(binding.description.c_str()), binding.modifiers, binding.vk});
    }
    host.onTimer = [this](int nId) { PreTranslateMessage(TilmakMessage::Timer(nId)); };
    host.onScreenLost = [this](const std::string& said) {
        // The automatic capture stops rather than paste failed grabs; what was captured stays.
        PreTranslateMessage(TilmakMessage::HotKey(AUTOSTOP));
        Complain(said);
        AfxMessageBox(QString::fromStdString(said), MB_OK | MB_ICONSTOP);
    };
    std::string text;
    if (!m_pBackend->Start(host, &text)) {
        // Without the desktop's consent nothing can be grabbed or dragged: say so and what to do.
        Complain(text);
        AfxMessageBox(QString::fromStdString(text), MB_OK | MB_ICONSTOP);
        return false;
    }
    // What the user must know although the program runs (hotkeys it cannot register, a map program
    // it cannot see): said at once, and shown once the main window is up.
    for (const PlatformNotice& notice : m_pBackend->GetNotices()) {
        Complain(notice.text);
        QTimer::singleShot(0, [notice] {
            AfxMessageBox(QString::fromStdString(notice.text),
                          MB_OK | (notice.bStop ? MB_ICONSTOP : MB_ICONINFORMATION));
        });
    }
    hotKeyReach = m_pBackend->GetHotKeyReach();
    SetMainWindowTimer(m_pBackend->GetCapturePlatform().pTimer);
    SetHotKeyService(m_pBackend->GetHotKeyService());
    StartHotKeyForwarding();
    return true;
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
    m_pForwardPump = std::make_unique<CQtSocketPump>(*m_pForward);
}

void CTilmakApp::ConnectPlatform(CMainFrame* pFrame)
{
    if (!m_pBackend)
        return;
    m_pBackend->AttachMainWindow(pFrame);
    const CapturePlatform platform = m_pBackend->GetCapturePlatform();
    pFrame->GetActiveDocument()->SetPlatform(platform);
    // The click on the capture's end notification brings the program back, whatever the end shows.
    if (IMainWindow* pMainWindow = platform.pMainWindow)
        pFrame->onNoticeActivated = [pMainWindow](const QString& token) { pMainWindow->Activate(token.toStdString()); };
    if (std::function<LockState()> source = m_pBackend->GetLockStateSource())
        pFrame->SetLockStateSource(std::move(source));
    if (m_pBackend->PlacesWindowsWhereAsked())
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
    pFrame->SetTiffRgb(lossless24 ? TiffRgb::Deflate : TiffRgb::Jpeg);
    pFrame->onTiffRgbChosen = [this](TiffRgb rgb) {
        lossless24 = rgb == TiffRgb::Deflate;
        // Only the choice's memory for the next time is lost where the file cannot be written: the
        // save goes on as chosen, and the next Save As shows which filter it starts with.
        SaveLossless24();
    };
    // The backend's services, the main window's timer among them: the automatic steps are timed by
    // it and its ticks come back through the message filter.
    ConnectPlatform(pFrame);
    if (m_frameCreated)
        m_frameCreated(pFrame);

    // The command line, its options taken out by Run, names at most a file to open as the document.
    const QString fileName = arguments.isEmpty() ? QString() : arguments.front();
    if (!pFrame->GetDocTemplate().OpenDocumentFile(fileName))
        return false;

    pFrame->show();
    // Only now: opening the document above forgets any capture kept before.
    CTilmakDoc* pDoc = pFrame->GetActiveDocument();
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
    m_pBackend.reset();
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
