// The program's command resources: the command table (menu 128, accelerators 128 and toolbar
// 128 with the status-bar prompt and tooltip of every command), the document template string
// (128), and the texts of the status bar.
#pragma once

#include <span>

#include "framework/commandbars.h"

// Command numbers besides the view's (view/tilmakview.h).
enum : int {
    ID_HELP_CONTENTS = 32790,
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_MRU_FILE1 = 57616,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_UNDO = 57643,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_NEXT_PANE = 57680,
    ID_PREV_PANE = 57681,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
};

// Every command of the program, menu items in menu order.
std::span<const CommandDef> GetCommandTable();
// Toolbar 128 from left to right; 0 is a separator.
std::span<const int> GetToolBarButtons();

// String 128: window title, document name, new file type, filter name, filter extension, file
// type id and file type name.
inline constexpr char kDocTemplateStrings[] =
    QT_TRANSLATE_NOOP("Tr", "Quorvel\n地图\n抓图\nTIFF文件 (*.tif)\n.tif\nTilmak.Document\nTilmak Document");
// The other file types Save As offers: TIFF whose 24-bit pictures keep every pixel (Deflate where
// the document's own filter means JPEG), and PNG, written when the name ends in ".png".
inline constexpr char kLosslessTiffFilter[] = QT_TRANSLATE_NOOP("Tr", "TIFF文件，24位无损 (*.tif)");
inline constexpr char kPngFilter[] = QT_TRANSLATE_NOOP("Tr", "PNG文件 (*.png)");

// The message pane's text when nothing else is shown (string 57345).
inline constexpr char kIdleMessage[] = QT_TRANSLATE_NOOP("Tr", "就绪");
// The lock indicators (0xE701 to 0xE703).
inline constexpr char kIndicatorCaps[] = QT_TRANSLATE_NOOP("Tr", "大写");
inline constexpr char kIndicatorNum[] = QT_TRANSLATE_NOOP("Tr", "数字");
inline constexpr char kIndicatorScroll[] = QT_TRANSLATE_NOOP("Tr", "滚动");

// Toolbar buttons are this big (their pictures scale with the screen).
inline constexpr int kToolBarButtonWidth = 16;
inline constexpr int kToolBarButtonHeight = 15;
