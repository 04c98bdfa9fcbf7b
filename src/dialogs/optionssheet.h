// The options command (32773, "选项"): a tabbed sheet with the shortcut editor first and the
// parameters page second. The sheet's result is not needed: each page applies and saves the
// settings itself when the user confirms with OK, and Cancel changes nothing. The active capture
// document then works with the settings as they are.
#pragma once

class CTilmakAppCore;
class QWidget;

// Runs the options sheet modally over pParent on the settings of app.
void RunOptionsSheet(QWidget* pParent, CTilmakAppCore& app);
