// CHelpWindow: the program's help, a window of its own beside the main window. The help pages
// (HTML) ship with the program, in "help" beside the executable or in the installed data folder:
// the Chinese ones there, the English ones in its folder en/, shown when the interface speaks
// English. The window opens at index.htm and follows the pages' links.
#pragma once

#include <QMainWindow>
#include <QString>

class QTextBrowser;

class CHelpWindow : public QMainWindow {
public:
    explicit CHelpWindow(QWidget* pParent = nullptr);

    // Shows topic (a page of the help folder), or says that the help pages are missing.
    void DisplayTopic(const QString& topic);

    // The folder holding index.htm: beside the executable, or the installed one; empty when
    // neither has it.
    static QString FindHelpFolder();

private:
    QTextBrowser* m_pBrowser;
};
