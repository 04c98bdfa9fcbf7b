// CAboutDlg: the about box (dialog 100): the program's icon, its name and version, and OK.
#pragma once

#include <QDialog>

class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* pParent = nullptr);
};
