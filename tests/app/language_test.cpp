// The main window, the about box and the help in the language the locale chooses: under
// LANG=zh_CN.UTF-8 exactly the program's Chinese texts, under LANG=en_US.UTF-8 the English
// translation with no Chinese left and no text cut off.
#include <cstdlib>
#include <memory>

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include "app/aboutdlg.h"
#include "app/helpwindow.h"
#include "app/mainframe.h"
#include "app/tilmakapp.h"
#include "framework/commandbars.h"
#include "framework/uilanguage.h"
#include "uitextcheck.h"

namespace {

class OffscreenApp : public CTilmakApp {
protected:
    bool InitPlatform() override { return true; }
    void ConnectPlatform(CMainFrame*) override {}
};

struct LanguageCase {
    const char* lang;
    UiLanguage language;
    const char* caption;
    QStringList menus;
    const char* toolbar;
    const char* ready;
    QStringList locks;
    const char* about;
    const char* helpTitle;
};

void PrintTo(const LanguageCase& c, std::ostream* os)
{
    *os << "LANG=" << c.lang;
}

const LanguageCase kCases[] = {
    {"zh_CN.UTF-8",
     UiLanguage::Chinese,
     "地图 - Quorvel",
     {
         "文件(&F): 新建(&N)\tCtrl+N 保存(&S)\tCtrl+S 另存为(&A)... - 最近文件 - 退出(&X)",
         "编辑(&E): 剪切(&T)\tCtrl+X 复制(&C)\tCtrl+C 粘贴(&P)\tCtrl+V - 清除",
         "查看(&V): 工具栏(&T) 状态栏(&S) 接缝(&J) - 放大 缩小",
         "抓图: 抓图向导 区域设定 宽度设定 高度设定 开始抓图 选项",
         "帮助(&H): 目录 关于(&A)...",
     },
     "新建 保存 | 向导 | 区域设定 宽度设定 高度设定 开始抓图 | 放大 缩小 清除 | 关于",
     "就绪",
     {"大写", "数字", "滚动"},
     "关于 Tilmak",
     "抓图 帮助"},
    {"en_US.UTF-8",
     UiLanguage::English,
     "Map - Quorvel",
     {
         "&File: &New\tCtrl+N &Save\tCtrl+S Save &As... - Recent File - E&xit",
         "&Edit: Cu&t\tCtrl+X &Copy\tCtrl+C &Paste\tCtrl+V - Clear",
         "&View: &Toolbar &Status Bar S&eams - Zoom In Zoom Out",
         "Capture: Capture Wizard Set Region Set Width Set Height Start Capture Options",
         "&Help: Contents &About...",
     },
     "New Save | Wizard | Set Region Set Width Set Height Start Capture | Zoom In Zoom Out Clear | About",
     "Ready",
     {"CAP", "NUM", "SCRL"},
     "About Tilmak",
     "Capture Help"},
};

class LanguageTest : public testing::TestWithParam<LanguageCase> {
protected:
    void SetUp() override
    {
        // As the program starts: the locale chooses.
        setenv("LANG", GetParam().lang, 1);
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        unsetenv("LANGUAGE");
        ASSERT_EQ(UiLanguageFromEnvironment(), GetParam().language);
        ASSERT_TRUE(InstallUiLanguage(UiLanguageFromEnvironment()));
        app = std::make_unique<OffscreenApp>();
        ASSERT_TRUE(app->InitInstance({}));
        frame = app->GetMainWnd();
        ASSERT_NE(frame, nullptr);
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    void TearDown() override
    {
        if (app)
            app->ExitInstance();
        InstallUiLanguage(UiLanguage::Chinese);
    }

    std::unique_ptr<OffscreenApp> app;
    CMainFrame* frame = nullptr;
};

TEST_P(LanguageTest, MainWindowSpeaksTheLanguageOfTheLocale)
{
    const LanguageCase& c = GetParam();
    EXPECT_EQ(frame->windowTitle(), QString::fromUtf8(c.caption));
    QStringList menus;
    for (QAction* pMenu : frame->menuBar()->actions()) {
        QString line = pMenu->text() + ":";
        for (QAction* pItem : pMenu->menu()->actions())
            line += " " + (pItem->isSeparator() ? QStringLiteral("-") : pItem->text());
        menus << line;
    }
    EXPECT_EQ(menus, c.menus);
    QStringList buttons;
    for (QAction* pAction : frame->GetToolBar()->actions())
        buttons << (pAction->isSeparator() ? QStringLiteral("|") : pAction->toolTip());
    EXPECT_EQ(buttons.join(" "), QString::fromUtf8(c.toolbar));
    EXPECT_EQ(frame->GetMessagePane()->text(), QString::fromUtf8(c.ready));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(frame->GetIndicator(i)->accessibleName(), c.locks[i]);

    if (c.language == UiLanguage::English) {
        EXPECT_EQ(uitext::ChineseTexts(frame), QStringList());
        // A lock pane is as wide as its label, whatever the language.
        for (int i = 0; i < 3; ++i)
            EXPECT_GE(frame->GetIndicator(i)->minimumWidth(),
                      frame->GetIndicator(i)->fontMetrics().horizontalAdvance(c.locks[i]));
    }
}

TEST_P(LanguageTest, AboutBoxAndHelpSpeakTheLanguageOfTheLocale)
{
    const LanguageCase& c = GetParam();
    CAboutDlg about(frame, QStringLiteral("/home/user/.config/tilmak/tilmak.ini"));
    about.show();
    EXPECT_EQ(about.windowTitle(), QString::fromUtf8(c.about));
    EXPECT_EQ(uitext::CutOffTexts(&about), QStringList());
    if (c.language == UiLanguage::English)
        EXPECT_EQ(uitext::ChineseTexts(&about), QStringList());

    CHelpWindow help;
    help.DisplayTopic(QStringLiteral("index.htm"));
    EXPECT_EQ(help.windowTitle(), QString::fromUtf8(c.helpTitle));
    auto* pBrowser = help.findChild<QTextBrowser*>();
    ASSERT_NE(pBrowser, nullptr);
    if (c.language == UiLanguage::English) {
        EXPECT_TRUE(pBrowser->source().toString().endsWith("/en/index.htm"))
            << pBrowser->source().toString().toStdString();
        EXPECT_FALSE(uitext::HasChinese(pBrowser->toPlainText()));
        EXPECT_FALSE(uitext::HasChinese(pBrowser->documentTitle()));
        EXPECT_EQ(uitext::ChineseTexts(&help), QStringList());
    } else {
        EXPECT_FALSE(pBrowser->source().toString().contains("/en/"));
        EXPECT_TRUE(pBrowser->toPlainText().contains(QStringLiteral("如何抓取一幅地图")));
    }
}

INSTANTIATE_TEST_SUITE_P(Locale, LanguageTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LanguageCase>& info) {
                             return info.param.language == UiLanguage::Chinese ? "Chinese" : "English";
                         });

} // namespace
