#include "app/tilmakapp.h"

#include <cstdio>

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include "app/aboutdlg.h"
#include "app/commandtable.h"
#include "app/helpwindow.h"
#include "app/mainframe.h"
#include "app/x11services.h"
#include "capture/tilmakdoc.h"
#include "framework/doctemplate.h"
#include "framework/messagebox.h"
#include "framework/uilanguage.h"
#include "platform/x11/qtmainwindow.h"
#include "platform/x11/qtmainwindowtimer.h"
#include "platform/x11/x11hotkeys.h"
#include "platform/x11/x11pointer.h"
#include "platform/x11/x11screen.h"
#include "view/tilmakview.h"

namespace {

void Complain(const std::string& text)
{
    std::fprintf(stderr, "tilmak: %s\n", text.c_str());
}

} // namespace

CTilmakApp* AfxGetApp()
{
    return dynamic_cast<CTilmakApp*>(CTilmakAppCore::GetCurrent());
}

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
    // The program's windows must be X11 windows (the capture raises them by their X id), also in
    // a Wayland session that offers XWayland.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform.contains("wayland"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    // Before any window: without an X display, or without synthetic input on it, the program can
    // do nothing of what it is for. Say what is wrong and how to run it.
    X11Diagnosis diag;
    std::shared_ptr<CX11Connection> connection = CX11Connection::Open(true, &diag);
    if (!connection) {
        if (diag.problem == X11Problem::NoXTest) {
            // The display itself works: the user sees the message where they started the program.
            QApplication app(argc, argv);
            InstallUiLanguage(UiLanguageFromEnvironment());
            const std::string text = GetX11ProblemText(diag);
            Complain(text);
            AfxMessageBox(QString::fromStdString(text), MB_OK | MB_ICONSTOP);
        } else {
            QCoreApplication app(argc, argv);
            InstallUiLanguage(UiLanguageFromEnvironment());
            Complain(GetX11ProblemText(diag));
        }
        return 1;
    }
    m_pX11 = std::make_unique<CX11Services>();
    m_pX11->connection = std::move(connection);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tilmak"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0.1"));
    QGuiApplication::setDesktopFileName(QStringLiteral("tilmak"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tilmak.svg")));
    // The program ends with its main window, even while the help window is open.
    QApplication::setQuitOnLastWindowClosed(false);
    // The locale at start chooses the language: zh_* Chinese, anything else English.
    InstallUiLanguage(UiLanguageFromEnvironment());

    QStringList arguments = QCoreApplication::arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst();
    if (!InitInstance(arguments)) {
        ExitInstance();
        return 1;
    }

    if (diag.bXWayland) {
        Complain(GetXWaylandNoteText());
        QTimer::singleShot(0, m_pMainWnd, [] {
            AfxMessageBox(QString::fromStdString(GetXWaylandNoteText()), MB_OK | MB_ICONINFORMATION);
        });
    }
    const int nResult = QApplication::exec();
    const int nExit = ExitInstance();
    return nResult ? nResult : nExit;
}

bool CTilmakApp::InitPlatform()
{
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
    return true;
}

void CTilmakApp::ConnectPlatform(CMainFrame* pFrame)
{
    if (!m_pX11)
        return;
    m_pX11->AttachMainWindow(pFrame);
    CapturePlatform platform;
    platform.pScreen = m_pX11->screen.get();
    platform.pPointer = m_pX11->pointer.get();
    platform.pMainWindow = m_pX11->mainWindow.get();
    pFrame->GetActiveDocument()->SetPlatform(platform);
    if (CX11LockState* pLocks = m_pX11->locks.get())
        pFrame->SetLockStateSource([pLocks] { return pLocks->Read(); });
}

bool CTilmakApp::InitInstance(const QStringList& arguments)
{
    // Dialogs host no foreign controls and the help window opens on demand: nothing to set up
    // before the settings.
    LoadSettings();
    if (!InitPlatform())
        return false;

    auto* pFrame = new CMainFrame();
    if (!pFrame->Create(this)) {
        delete pFrame;
        return false;
    }
    m_pMainWnd = pFrame;
    pFrame->onClosed = [] { QCoreApplication::quit(); };
    pFrame->GetActiveDocument()->SetApp(this);
    ConnectPlatform(pFrame);
    if (m_frameCreated)
        m_frameCreated(pFrame);

    // The command line names at most a file to open as the document; anything else (options of
    // the user interface toolkit have been taken out already) is ignored.
    QString fileName;
    for (const QString& argument : arguments) {
        if (!argument.startsWith(QLatin1Char('-'))) {
            fileName = argument;
            break;
        }
    }
    if (!pFrame->GetDocTemplate().OpenDocumentFile(fileName))
        return false;

    pFrame->show();
    return true;
}

int CTilmakApp::ExitInstance()
{
    delete m_pHelpWindow.data();
    delete m_pMainWnd;
    m_pMainWnd = nullptr;
    SetHotKeyService(nullptr);
    SetMainWindowTimer(nullptr);
    m_pX11.reset();
    return 0;
}

void CTilmakApp::OnAppAbout()
{
    CAboutDlg dlg(m_pMainWnd);
    dlg.exec();
}

void CTilmakApp::OnHelp()
{
    if (!m_pHelpWindow)
        m_pHelpWindow = new CHelpWindow();
    m_pHelpWindow->DisplayTopic(QStringLiteral("index.htm"));
}
