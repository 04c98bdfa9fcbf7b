// CAboutDlg: the about box (dialog 100): the program's icon, its name and version, OK, and which
// settings file the program uses (beside it or in the user's configuration folder).
#pragma once

#include <QDialog>
#include <QString>

class QLabel;

class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* pParent = nullptr, const QString& settingsPath = QString());

    QLabel* m_pSettingsText = nullptr;
};
