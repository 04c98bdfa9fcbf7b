// AfxMessageBox: the program's modal message box. Every message of the program carries the
// application's title "抓图" as caption, OK only unless the type asks for a question. Where the
// type names no icon, an OK box warns and a question box asks, as the boxes of the Windows
// program did, so users recognise them.
#pragma once

#include <QString>

class QWidget;

// Button sets, icons and default button, with the values the program's types were written in.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_TYPEMASK = 0xF,
    MB_ICONHAND = 0x10,
    MB_ICONSTOP = MB_ICONHAND,
    MB_ICONERROR = MB_ICONHAND,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONWARNING = MB_ICONEXCLAMATION,
    MB_ICONASTERISK = 0x40,
    MB_ICONINFORMATION = MB_ICONASTERISK,
    MB_ICONMASK = 0xF0,
    MB_DEFBUTTON1 = 0x000,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    MB_DEFMASK = 0xF00,
};

// The button the user chose.
enum : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDYES = 6,
    IDNO = 7,
};

// The application's title (string 57344): caption of every message box.
inline constexpr char kAppTitle[] = QT_TRANSLATE_NOOP("Tr", "抓图");

// Shows text modally over pParent (by default the active modal dialog or the active window) and
// returns the button chosen. Closing the box counts as Cancel where there is one, else as the
// button that stands for no.
int AfxMessageBox(const QString& text, unsigned nType = MB_OK, QWidget* pParent = nullptr);
