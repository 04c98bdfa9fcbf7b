#include "app/helpwindow.h"
#include "framework/uilanguage.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QScreen>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>

#ifndef TILMAK_HELP_DIR
#define TILMAK_HELP_DIR ""
#endif

CHelpWindow::CHelpWindow(QWidget* pParent) : QMainWindow(pParent), m_pBrowser(new QTextBrowser(this))
{
    setWindowTitle(Tr::tr("抓图 帮助"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_pBrowser->setOpenExternalLinks(true);
    setCentralWidget(m_pBrowser);

    QToolBar* pBar = addToolBar(Tr::tr("帮助"));
    pBar->setMovable(false);
    pBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QAction* pBack = pBar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), Tr::tr("后退"));
    QAction* pForward = pBar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), Tr::tr("前进"));
    QAction* pHome = pBar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), Tr::tr("目录"));
    pBack->setEnabled(false);
    pForward->setEnabled(false);
    connect(pBack, &QAction::triggered, m_pBrowser, &QTextBrowser::backward);
    connect(pForward, &QAction::triggered, m_pBrowser, &QTextBrowser::forward);
    connect(pHome, &QAction::triggered, this, [this] { DisplayTopic(QStringLiteral("index.htm")); });
    connect(m_pBrowser, &QTextBrowser::backwardAvailable, pBack, &QAction::setEnabled);
    connect(m_pBrowser, &QTextBrowser::forwardAvailable, pForward, &QAction::setEnabled);

    resize(720, 560);
}

QString CHelpWindow::FindHelpFolder()
{
    const QString exeDir = QCoreApplication::applicationDirPath();
    const QStringList candidates = {
        exeDir + QStringLiteral("/help"),
        // An installation keeps the pages under share/ beside bin/, wherever it was moved to.
        QDir(exeDir + QStringLiteral("/../share/tilmak/help")).absolutePath(),
        QString::fromUtf8(TILMAK_HELP_DIR),
    };
    // The pages in English sit in the folder en/ beside the Chinese ones; where they are missing
    // the Chinese pages are better than none.
    const bool bEnglish = CurrentUiLanguage() == UiLanguage::English;
    for (const QString& dir : candidates)
        if (!dir.isEmpty() && bEnglish && QFileInfo::exists(dir + QStringLiteral("/en/index.htm")))
            return dir + QStringLiteral("/en");
    for (const QString& dir : candidates)
        if (!dir.isEmpty() && QFileInfo::exists(dir + QStringLiteral("/index.htm")))
            return dir;
    return {};
}

void CHelpWindow::DisplayTopic(const QString& topic)
{
    const QString folder = FindHelpFolder();
    if (folder.isEmpty()) {
        m_pBrowser->setHtml(Tr::tr("<h3>找不到帮助文件</h3><p>没有找到帮助页 %1。帮助页应位于程序所在目录的 "
                                   "help 文件夹中，或安装目录的 share/tilmak/help 中。</p>")
                                .arg(topic.toHtmlEscaped()));
    } else {
        m_pBrowser->setSearchPaths({folder});
        m_pBrowser->setSource(QUrl::fromLocalFile(folder + QLatin1Char('/') + topic));
    }
    show();
    raise();
    activateWindow();
}
