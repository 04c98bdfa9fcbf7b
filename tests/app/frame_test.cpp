// The main frame as the program starts it, on the offscreen platform: what a user sees (menus,
// toolbar, status bar, caption), which commands are enabled, the question on exit, the about box,
// help, and screenshots of the window with a mosaic for a person to look at.
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEnterEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>
#include <tiffio.h>

#include "app/commandtable.h"
#include "app/helpwindow.h"
#include "app/mainframe.h"
#include "app/tilmakapp.h"
#include "capture/tilmakdoc.h"
#include "framework/commandbars.h"
#include "framework/doctemplate.h"
#include "view/tilmakview.h"

namespace {

// The application without X11: the capture's services are simply not there.
class OffscreenApp : public CTilmakApp {
protected:
    bool InitPlatform() override { return true; }
    void ConnectPlatform(CMainFrame*) override {}
};

void GoIdle()
{
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}

template <typename Window>
void WhenModal(std::function<void(Window*)> action)
{
    auto* pTimer = new QTimer;
    pTimer->setInterval(5);
    QObject::connect(pTimer, &QTimer::timeout, [pTimer, action] {
        auto* pWindow = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (!pWindow || !pWindow->isVisible())
            return;
        pTimer->stop();
        pTimer->deleteLater();
        action(pWindow);
    });
    pTimer->start();
}

void Press(QMessageBox* pBox, const QString& label)
{
    for (QAbstractButton* pButton : pBox->buttons())
        if (pButton->text() == label)
            pButton->click();
}

class FrameTest : public testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<OffscreenApp>();
        ASSERT_TRUE(app->InitInstance({}));
        frame = app->GetMainWnd();
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(frame->isVisible());
        doc = frame->GetActiveDocument();
        GoIdle();
    }
    void TearDown() override { app->ExitInstance(); }

    QAction* Action(int nID) { return frame->GetCommandBars()->GetAction(nID); }

    // A mosaic in the document, as a capture leaves one.
    void GiveMosaic(int w, int h, std::uint32_t bpp)
    {
        CxImage mosaic;
        mosaic.Create(w, h, bpp);
        doc->SetMosaic(std::move(mosaic));
    }

    std::unique_ptr<OffscreenApp> app;
    CMainFrame* frame = nullptr;
    CTilmakDoc* doc = nullptr;
};

} // namespace

TEST_F(FrameTest, StartsWithCaptionMenusToolbarAndStatusBar)
{
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("地图 - Quorvel"));
    EXPECT_EQ(app->GetActiveDoc(), static_cast<ICaptureTarget*>(doc));

    // The menus, item by item, "-" for a separator.
    QStringList menus;
    for (QAction* pMenu : frame->menuBar()->actions()) {
        QString line = pMenu->text() + ":";
        for (QAction* pItem : pMenu->menu()->actions())
            line += " " + (pItem->isSeparator() ? QStringLiteral("-") : pItem->text());
        menus << line;
    }
    EXPECT_EQ(menus, (QStringList{
                         "文件(&F): 新建(&N)\tCtrl+N 保存(&S)\tCtrl+S 另存为(&A)... - 最近文件 - 退出(&X)",
                         "编辑(&E): 剪切(&T)\tCtrl+X 复制(&C)\tCtrl+C 粘贴(&P)\tCtrl+V - 清除",
                         "查看(&V): 工具栏(&T) 状态栏(&S) 接缝(&J) - 放大 缩小",
                         "抓图: 抓图向导 区域设定 宽度设定 高度设定 开始抓图 选项",
                         "帮助(&H): 目录 关于(&A)...",
                     }));

    // The toolbar at the top, its buttons 16 x 15, in order.
    QToolBar* pBar = frame->GetToolBar();
    EXPECT_EQ(frame->toolBarArea(pBar), Qt::TopToolBarArea);
    EXPECT_EQ(pBar->iconSize(), QSize(16, 15));
    QStringList buttons;
    for (QAction* pAction : pBar->actions()) {
        buttons << (pAction->isSeparator() ? QStringLiteral("|") : pAction->toolTip());
        if (!pAction->isSeparator()) {
            EXPECT_FALSE(pAction->icon().isNull()) << pAction->toolTip().toStdString();
        }
    }
    EXPECT_EQ(buttons.join(" "), "新建 保存 | 向导 | 区域设定 宽度设定 高度设定 开始抓图 | 放大 缩小 清除 | 关于");

    // The status bar: "就绪", then the three lock panes (blank: no lock source here).
    EXPECT_TRUE(frame->statusBar()->isVisible());
    EXPECT_EQ(frame->GetMessagePane()->text(), QStringLiteral("就绪"));
    EXPECT_TRUE(frame->GetMessagePane()->isVisible());
    const char* locks[3] = {"大写", "数字", "滚动"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(frame->GetIndicator(i)->accessibleName(), QString::fromUtf8(locks[i]));
        EXPECT_TRUE(frame->GetIndicator(i)->text().isEmpty());
        EXPECT_GE(frame->GetIndicator(i)->width(),
                  frame->GetIndicator(i)->fontMetrics().horizontalAdvance(QString::fromUtf8(locks[i])));
    }

    // The accelerators of commands without menu items are there too.
    EXPECT_EQ(Action(ID_FILE_OPEN)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(Action(ID_EDIT_UNDO)->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)}));
    EXPECT_EQ(Action(ID_PREV_PANE)->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F6));
}

TEST_F(FrameTest, LockIndicatorsShowTheirLabelWhileTheLockIsOn)
{
    LockState state;
    frame->SetLockStateSource([&state] { return state; });
    state.bCaps = true;
    state.bScroll = true;
    frame->UpdateIndicators();
    EXPECT_EQ(frame->GetIndicator(0)->text(), QStringLiteral("大写"));
    EXPECT_EQ(frame->GetIndicator(1)->text(), QString());
    EXPECT_EQ(frame->GetIndicator(2)->text(), QStringLiteral("滚动"));
    state = LockState{false, true, false};
    QTest::qWait(300); // looked at a few times a second
    EXPECT_EQ(frame->GetIndicator(0)->text(), QString());
    EXPECT_EQ(frame->GetIndicator(1)->text(), QStringLiteral("数字"));
}

TEST_F(FrameTest, CommandsAreEnabledByTheirRulesAndDisabledWithoutAHandler)
{
    struct Expect {
        int nID;
        bool bEnabled;
    };
    const Expect fresh[] = {
        {ID_FILE_NEW, true},        {ID_FILE_OPEN, true},       {ID_FILE_SAVE, true},        {ID_FILE_SAVE_AS, true},
        {ID_FILE_MRU_FILE1, false}, {ID_APP_EXIT, true},        {ID_EDIT_CUT, false},        {ID_EDIT_COPY, false},
        {ID_EDIT_PASTE, false},     {ID_EDIT_UNDO, false},      {ID_NEXT_PANE, false},       {ID_PREV_PANE, false},
        {ID_EDIT_CLEAR, false},     {ID_VIEW_ZOOMIN, false},    {ID_VIEW_ZOOMOUT, false},    {ID_VIEW_TOOLBAR, true},
        {ID_VIEW_STATUS_BAR, true}, {ID_CAPTURE_WIZARD, false}, {ID_CAPTURE_REGION, false},  {ID_CAPTURE_WIDTH, false},
        {ID_CAPTURE_HEIGHT, false}, {ID_CAPTURE_START, false},  {ID_CAPTURE_OPTIONS, false}, {ID_HELP_CONTENTS, true},
        {ID_APP_ABOUT, true},
    };
    for (const Expect& e : fresh)
        EXPECT_EQ(Action(e.nID)->isEnabled(), e.bEnabled) << e.nID;
    EXPECT_TRUE(Action(ID_VIEW_TOOLBAR)->isChecked());
    EXPECT_TRUE(Action(ID_VIEW_STATUS_BAR)->isChecked());

    // A mosaic enables zoom and Clear; the handlers of the sheets, once there, enable the capture
    // commands by the document's state; an options sheet enables options.
    GiveMosaic(8, 8, 8);
    CTilmakView* pView = frame->GetActiveView();
    for (int nID : {ID_CAPTURE_WIZARD, ID_CAPTURE_REGION, ID_CAPTURE_WIDTH, ID_CAPTURE_HEIGHT, ID_CAPTURE_START})
        pView->SetCommandHandler(nID, [] {});
    app->SetOptionsHandler([] {});
    GoIdle();
    for (int nID : {int(ID_EDIT_CLEAR), int(ID_VIEW_ZOOMIN), int(ID_VIEW_ZOOMOUT), int(ID_CAPTURE_WIZARD),
                    int(ID_CAPTURE_REGION), int(ID_CAPTURE_OPTIONS)})
        EXPECT_TRUE(Action(nID)->isEnabled()) << nID;
    for (int nID : {int(ID_CAPTURE_WIDTH), int(ID_CAPTURE_HEIGHT), int(ID_CAPTURE_START), int(ID_EDIT_CUT),
                    int(ID_FILE_MRU_FILE1)})
        EXPECT_FALSE(Action(nID)->isEnabled()) << nID;
    doc->SetRegion(CRect(0, 0, 800, 600));
    doc->SetMapTotal(MapAxis::Width, 3000);
    doc->SetMapTotal(MapAxis::Height, 2000);
    GoIdle();
    for (int nID : {ID_CAPTURE_WIDTH, ID_CAPTURE_HEIGHT, ID_CAPTURE_START})
        EXPECT_TRUE(Action(nID)->isEnabled()) << nID;

    // The View menu hides and shows the bars, with its check marks.
    Action(ID_VIEW_TOOLBAR)->trigger();
    Action(ID_VIEW_STATUS_BAR)->trigger();
    GoIdle();
    EXPECT_FALSE(frame->GetToolBar()->isVisible());
    EXPECT_FALSE(frame->statusBar()->isVisible());
    EXPECT_FALSE(Action(ID_VIEW_TOOLBAR)->isChecked());
    EXPECT_FALSE(Action(ID_VIEW_STATUS_BAR)->isChecked());
    Action(ID_VIEW_TOOLBAR)->trigger();
    GoIdle();
    EXPECT_TRUE(frame->GetToolBar()->isVisible());
    EXPECT_TRUE(Action(ID_VIEW_TOOLBAR)->isChecked());
}

TEST_F(FrameTest, PromptsShowWhileTheirButtonIsUnderThePointer)
{
    auto* pButton = qobject_cast<QToolButton*>(frame->GetToolBar()->widgetForAction(Action(ID_FILE_NEW)));
    ASSERT_NE(pButton, nullptr);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), pButton->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(pButton, &enter);
    EXPECT_EQ(frame->statusBar()->currentMessage(), QStringLiteral("建立新文档"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(pButton, &leave);
    EXPECT_EQ(frame->statusBar()->currentMessage(), QString());
    EXPECT_TRUE(frame->GetMessagePane()->isVisible());
    EXPECT_EQ(frame->GetMessagePane()->text(), QStringLiteral("就绪"));
}

TEST_F(FrameTest, ExitAsksAboutAModifiedDocument)
{
    GiveMosaic(8, 8, 8);
    doc->SetModifiedFlag(true);
    QString question;
    WhenModal<QMessageBox>([&question](QMessageBox* pBox) {
        question = pBox->text();
        Press(pBox, QStringLiteral("取消"));
    });
    EXPECT_TRUE(frame->GetCommandBars()->Execute(ID_APP_EXIT));
    EXPECT_EQ(question, QStringLiteral("将改动保存到 地图？"));
    EXPECT_TRUE(frame->isVisible()) << "Cancel keeps the program running";
    EXPECT_TRUE(doc->GetImage().IsValid());

    WhenModal<QMessageBox>([](QMessageBox* pBox) { Press(pBox, QStringLiteral("否(&N)")); });
    EXPECT_TRUE(frame->GetCommandBars()->Execute(ID_APP_EXIT));
    EXPECT_FALSE(frame->isVisible());
    EXPECT_FALSE(doc->GetImage().IsValid()) << "the document is closed with the window";
}

// Under a file-size limit (ulimit -f) a save fails with the reason and the capture stays; the
// signal the kernel sends at the limit must not end the program.
TEST_F(FrameTest, ASaveBeyondTheFileSizeLimitFailsAndKeepsTheCapture)
{
    CxImage mosaic;
    ASSERT_TRUE(mosaic.Create(600, 600, 8));
    for (std::int64_t y = 0; y < 600; ++y) {
        std::uint8_t* row = mosaic.GetBits(y);
        for (std::int64_t x = 0; x < 600; ++x)
            row[x] = static_cast<std::uint8_t>((x * 7919 + y * 104729 + x * y) >> 3); // packs badly
    }
    doc->SetMosaic(std::move(mosaic));
    doc->SetModifiedFlag(true);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + QStringLiteral("/map.tif");

    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit lim = old;
    lim.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lim), 0);
    QString message;
    WhenModal<QMessageBox>([&message](QMessageBox* pBox) {
        message = pBox->text();
        Press(pBox, QStringLiteral("确定"));
    });
    const bool saved = frame->GetDocTemplate().DoSave(path);
    ::setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_FALSE(saved);
    EXPECT_EQ(message, QStringLiteral("保存文档失败。\n文件超出了允许的大小。"));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(doc->GetImage().IsValid());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(FrameTest, AboutBoxShowsNameVersionOkAndTheSettingsFile)
{
    QString title;
    QStringList texts;
    QStringList buttons;
    QSize size;
    WhenModal<QDialog>([&](QDialog* pDialog) {
        title = pDialog->windowTitle();
        size = pDialog->size();
        for (QLabel* pLabel : pDialog->findChildren<QLabel*>())
            if (!pLabel->text().isEmpty())
                texts << pLabel->text();
        for (QPushButton* pButton : pDialog->findChildren<QPushButton*>())
            buttons << pButton->text();
        QTest::keyClick(pDialog, Qt::Key_Return);
    });
    EXPECT_TRUE(frame->GetCommandBars()->Execute(ID_APP_ABOUT));
    EXPECT_EQ(title, QStringLiteral("关于 Tilmak"));
    const QString settings = QStringLiteral("设置文件：") + QString::fromStdString(app->GetSettingsPath());
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Quorvel 1.0 版"), settings}));
    EXPECT_EQ(buttons, QStringList{QStringLiteral("确定")});
    EXPECT_GT(size.width(), 2 * size.height()) << "235 x 80 dialog units";
}

TEST_F(FrameTest, HelpOpensTheContentsPage)
{
    ASSERT_FALSE(CHelpWindow::FindHelpFolder().isEmpty()) << "the help pages are copied beside the executables";
    EXPECT_TRUE(frame->GetCommandBars()->Execute(ID_HELP_CONTENTS));
    CHelpWindow* pHelp = nullptr;
    for (QWidget* pWidget : QApplication::topLevelWidgets())
        if (auto* p = dynamic_cast<CHelpWindow*>(pWidget); p && p->isVisible())
            pHelp = p;
    ASSERT_NE(pHelp, nullptr);
    auto* pBrowser = pHelp->findChild<QTextBrowser*>();
    ASSERT_NE(pBrowser, nullptr);
    EXPECT_TRUE(pBrowser->source().toString().endsWith("index.htm"));
    EXPECT_EQ(pBrowser->documentTitle(), QStringLiteral("抓图 帮助"));
    EXPECT_TRUE(pBrowser->toPlainText().contains(QStringLiteral("如何抓取一幅地图")));
}

TEST(FrameStart, FrameCreatedHandlerRunsBeforeTheFrameIsShown)
{
    OffscreenApp app;
    bool bVisible = true;
    CMainFrame* pSeen = nullptr;
    app.SetFrameCreatedHandler([&](CMainFrame* pFrame) {
        pSeen = pFrame;
        bVisible = pFrame->isVisible();
        pFrame->GetActiveView()->SetCommandHandler(ID_CAPTURE_WIZARD, [] {});
    });
    ASSERT_TRUE(app.InitInstance({}));
    EXPECT_EQ(pSeen, app.GetMainWnd());
    EXPECT_FALSE(bVisible);
    GoIdle();
    EXPECT_TRUE(app.GetMainWnd()->GetCommandBars()->GetAction(ID_CAPTURE_WIZARD)->isEnabled());
    app.ExitInstance();
}

TEST(FrameStart, CommandLineFileBecomesTheTitleAndAMissingOneEndsStartUp)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + "/华北地区.tif";
    std::ofstream(path.toStdString()) << "x";
    {
        OffscreenApp app;
        ASSERT_TRUE(app.InitInstance({path}));
        EXPECT_EQ(app.GetMainWnd()->windowTitle(), QStringLiteral("华北地区.tif - Quorvel"));
        app.ExitInstance();
    }
    {
        OffscreenApp app;
        QString message;
        WhenModal<QMessageBox>([&message](QMessageBox* pBox) {
            message = pBox->text();
            Press(pBox, QStringLiteral("确定"));
        });
        EXPECT_FALSE(app.InitInstance({dir.path() + "/missing.tif"}));
        EXPECT_EQ(message, QStringLiteral("打开文档失败。"));
        app.ExitInstance();
    }
}

namespace {

// The application with its settings file in a folder of the test's.
class SettingsInFolderApp : public OffscreenApp {
public:
    explicit SettingsInFolderApp(std::string path) : m_path(std::move(path)) {}
    std::string GetSettingsPath() const override { return m_path; }

private:
    std::string m_path;
};

struct SavedTiff {
    std::uint16_t compression = 0;
    bool exact = false; // every pixel as the mosaic holds it
};

SavedTiff ReadSaved(const QString& path, const CxImage& mosaic)
{
    SavedTiff saved;
    TIFF* tif = TIFFOpen(path.toStdString().c_str(), "r");
    if (!tif)
        return saved;
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &saved.compression);
    const auto w = static_cast<std::uint32_t>(mosaic.GetWidth()), h = static_cast<std::uint32_t>(mosaic.GetHeight());
    std::vector<std::uint32_t> rgba(std::size_t(w) * h);
    saved.exact = TIFFReadRGBAImageOriented(tif, w, h, rgba.data(), ORIENTATION_TOPLEFT, 0);
    for (std::uint32_t y = 0; y < h && saved.exact; ++y)
        for (std::uint32_t x = 0; x < w && saved.exact; ++x) {
            const RGBQUAD c = mosaic.GetPixelColor(x, h - 1 - y);
            const std::uint32_t p = rgba[std::size_t(y) * w + x];
            saved.exact = TIFFGetR(p) == c.rgbRed && TIFFGetG(p) == c.rgbGreen && TIFFGetB(p) == c.rgbBlue;
        }
    TIFFClose(tif);
    return saved;
}

} // namespace

// Save As offers the lossless TIFF beside the plain one (JPEG for 24 bits); the filter picked is
// what the file gets, and the program remembers it in its settings for its next start, where Save
// As starts with it and the document writes it. Settings files from before mean JPEG.
TEST(FrameSaveAs, TheLosslessTiffPickedIsWrittenAndRememberedAcrossStarts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string ini = (dir.path() + "/tilmak.ini").toStdString();
    std::ofstream(ini) << "[Params]\ndelay=2.000000\nBPP=24\n";
    const QString plain = QStringLiteral("TIFF文件 (*.tif)"), lossless = QStringLiteral("TIFF文件，24位无损 (*.tif)");
    struct Step {
        const char* what;
        QString first; // the filter Save As starts with
        QString pick;  // empty: keep it
        std::uint16_t compression;
        const char* remembered; // the key as the settings file has it afterwards
    };
    const Step steps[] = {
        {"an old settings file: JPEG", plain, lossless, COMPRESSION_ADOBE_DEFLATE, "lossless24=1"},
        {"started again: lossless first", lossless, "", COMPRESSION_ADOBE_DEFLATE, "lossless24=1"},
        {"back to the plain TIFF", lossless, plain, COMPRESSION_JPEG, "lossless24=0"},
        {"started again: plain first", plain, "", COMPRESSION_JPEG, "lossless24=0"},
    };
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        SettingsInFolderApp app(ini);
        ASSERT_TRUE(app.InitInstance({}));
        CTilmakDoc* doc = app.GetMainWnd()->GetActiveDocument();
        CxImage mosaic;
        ASSERT_TRUE(mosaic.Create(301, 203, 24));
        for (std::int64_t y = 0; y < 203; ++y)
            for (std::size_t i = 0; i < mosaic.GetEffWidth(); ++i)
                mosaic.GetBits(y)[i] = static_cast<std::uint8_t>((i * 7919 + std::size_t(y) * 104729) >> 5);
        doc->SetMosaic(std::move(mosaic));
        doc->SetModifiedFlag(true);
        const QString name = QStringLiteral("map%1").arg(++n);
        QStringList filters;
        QString first;
        WhenModal<QFileDialog>([&](QFileDialog* pDialog) {
            filters = pDialog->nameFilters();
            first = pDialog->selectedNameFilter();
            pDialog->setDirectory(dir.path());
            if (!step.pick.isEmpty()) {
                pDialog->selectNameFilter(step.pick);
                emit pDialog->filterSelected(step.pick);
            }
            pDialog->selectFile(name);
            static_cast<QDialog*>(pDialog)->accept();
        });
        ASSERT_TRUE(app.GetMainWnd()->GetCommandBars()->Execute(ID_FILE_SAVE_AS));
        GoIdle();
        EXPECT_EQ(filters,
                  (QStringList{plain, lossless, QStringLiteral("PNG文件 (*.png)"), QStringLiteral("所有文件 (*)")}));
        EXPECT_EQ(first, step.first);
        EXPECT_FALSE(doc->IsModified());
        const SavedTiff saved = ReadSaved(dir.path() + "/" + name + ".tif", doc->GetImage());
        EXPECT_EQ(saved.compression, step.compression);
        EXPECT_EQ(saved.exact, step.compression == COMPRESSION_ADOBE_DEFLATE);
        std::ifstream in(ini);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(text.find(step.remembered), std::string::npos) << text;
        EXPECT_NE(text.find("delay=2.000000"), std::string::npos) << "the other settings stay as they were";
        app.ExitInstance();
    }
}

// Screenshots of the window as a user sees it: empty, and with a captured map at zoom 1, 1/4
// and 4. Saved to the build folder; the test checks that the picture is where it belongs.
TEST_F(FrameTest, ScreenshotsOfTheMainWindow)
{
    const QString dir = QStringLiteral(TILMAK_SCREENS_DIR);
    QDir().mkpath(dir);
    frame->resize(1000, 720);
    GoIdle();
    EXPECT_TRUE(frame->grab().save(dir + "/frame-empty.png"));

    // A map-like 8-bit mosaic on the standard palette: land, water, roads and a grid.
    constexpr int w = 1600, h = 1200;
    CxImage mosaic;
    ASSERT_TRUE(mosaic.Create(w, h, 24));
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = mosaic.GetBits(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            std::uint8_t r = 236, g = 228, b = 200; // land
            const int river = 600 + int(120 * std::sin(x / 150.0));
            if (std::abs(y - river) < 18)
                r = 120, g = 170, b = 225;
            else if ((x + 3 * y / 2) % 400 < 8 || (x / 3 + y) % 350 < 6)
                r = 250, g = 250, b = 250;
            else if (x % 200 < 1 || y % 200 < 1)
                r = 190, g = 180, b = 150;
            else if (((x / 40) * 7 + (y / 40) * 13) % 9 == 0)
                r = 168, g = 205, b = 140; // parks
            row[3 * x] = b;
            row[3 * x + 1] = g;
            row[3 * x + 2] = r;
        }
    }
    mosaic.DecreaseBpp(8, true);
    doc->SetMosaic(std::move(mosaic));
    doc->SetMapTotal(MapAxis::Width, w);
    doc->SetMapTotal(MapAxis::Height, h);
    doc->SetModifiedFlag(true);
    doc->UpdateAllViews(nullptr, 0);
    struct Shot {
        float zoom;
        const char* name;
    };
    for (const Shot& s :
         {Shot{1.0f, "frame-zoom1.png"}, Shot{0.25f, "frame-zoom1-4.png"}, Shot{4.0f, "frame-zoom4.png"}}) {
        while (doc->GetZoom() < s.zoom)
            doc->OnViewZoomIn();
        while (doc->GetZoom() > s.zoom)
            doc->OnViewZoomOut();
        frame->GetActiveView()->ScrollToPosition(QPoint(int(300 * s.zoom), int(350 * s.zoom)));
        GoIdle();
        const QImage image = frame->grab().toImage();
        EXPECT_TRUE(image.save(dir + "/" + s.name));
        // The view's top-left pixel shows the mosaic pixel under it.
        CTilmakView* pView = frame->GetActiveView();
        const QPoint origin = pView->viewport()->mapTo(frame, QPoint(0, 0));
        const QPoint scroll = pView->GetScrollPosition();
        const RGBQUAD c = doc->GetImage().GetPixelColor(std::int64_t(scroll.x() / double(s.zoom)),
                                                        h - 1 - std::int64_t(scroll.y() / double(s.zoom)));
        EXPECT_EQ(QColor(image.pixel(origin)), QColor(c.rgbRed, c.rgbGreen, c.rgbBlue)) << s.name;
    }
    doc->SetModifiedFlag(false);
}
