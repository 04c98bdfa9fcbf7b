#include "app/commandtable.h"

#include "view/tilmakview.h"

namespace {

constexpr char kFile[] = QT_TRANSLATE_NOOP("Tr", "文件(&F)");
constexpr char kEdit[] = QT_TRANSLATE_NOOP("Tr", "编辑(&E)");
constexpr char kView[] = QT_TRANSLATE_NOOP("Tr", "查看(&V)");
constexpr char kCapture[] = QT_TRANSLATE_NOOP("Tr", "抓图");
constexpr char kHelp[] = QT_TRANSLATE_NOOP("Tr", "帮助(&H)");

// nID, menu, menu text, separator before, grayed, keys, picture, prompt, tooltip
// clang-format off
constexpr CommandDef kCommands[] = {
    {ID_FILE_NEW, kFile, QT_TRANSLATE_NOOP("Tr", "新建(&N)\tCtrl+N"), false, false, {"Ctrl+N", nullptr}, ":/toolbar/new.svg",
     QT_TRANSLATE_NOOP("Tr", "建立新文档"), QT_TRANSLATE_NOOP("Tr", "新建")},
    {ID_FILE_OPEN, nullptr, nullptr, false, false, {"Ctrl+O", nullptr}, nullptr, QT_TRANSLATE_NOOP("Tr", "打开一个现有文档"), QT_TRANSLATE_NOOP("Tr", "打开")},
    {ID_FILE_SAVE, kFile, QT_TRANSLATE_NOOP("Tr", "保存(&S)\tCtrl+S"), false, false, {"Ctrl+S", nullptr}, ":/toolbar/save.svg",
     QT_TRANSLATE_NOOP("Tr", "保存活动文档"), QT_TRANSLATE_NOOP("Tr", "保存")},
    {ID_FILE_SAVE_AS, kFile, QT_TRANSLATE_NOOP("Tr", "另存为(&A)..."), false, false, {nullptr, nullptr}, nullptr,
     QT_TRANSLATE_NOOP("Tr", "将活动文档以一个新文件名保存"), QT_TRANSLATE_NOOP("Tr", "另存为")},
    {ID_FILE_MRU_FILE1, kFile, QT_TRANSLATE_NOOP("Tr", "最近文件"), true, true, {nullptr, nullptr}, nullptr, QT_TRANSLATE_NOOP("Tr", "打开该文档"), nullptr},
    {ID_APP_EXIT, kFile, QT_TRANSLATE_NOOP("Tr", "退出(&X)"), true, false, {nullptr, nullptr}, nullptr, QT_TRANSLATE_NOOP("Tr", "退出应用程序；提示保存文档"),
     QT_TRANSLATE_NOOP("Tr", "退出")},
    {ID_EDIT_CUT, kEdit, QT_TRANSLATE_NOOP("Tr", "剪切(&T)\tCtrl+X"), false, false, {"Ctrl+X", "Shift+Del"}, nullptr,
     QT_TRANSLATE_NOOP("Tr", "剪切被选对象并将其置于剪贴板上"), QT_TRANSLATE_NOOP("Tr", "剪切")},
    {ID_EDIT_COPY, kEdit, QT_TRANSLATE_NOOP("Tr", "复制(&C)\tCtrl+C"), false, false, {"Ctrl+C", "Ctrl+Ins"}, nullptr,
     QT_TRANSLATE_NOOP("Tr", "复制被选对象并将其置于剪贴板上"), QT_TRANSLATE_NOOP("Tr", "复制")},
    {ID_EDIT_PASTE, kEdit, QT_TRANSLATE_NOOP("Tr", "粘贴(&P)\tCtrl+V"), false, false, {"Ctrl+V", "Shift+Ins"}, nullptr, QT_TRANSLATE_NOOP("Tr", "插入剪贴板内容"),
     QT_TRANSLATE_NOOP("Tr", "粘贴")},
    {ID_EDIT_CLEAR, kEdit, QT_TRANSLATE_NOOP("Tr", "清除"), true, false, {nullptr, nullptr}, ":/toolbar/clear.svg", QT_TRANSLATE_NOOP("Tr", "清除所有内容"), QT_TRANSLATE_NOOP("Tr", "清除")},
    {ID_EDIT_UNDO, nullptr, nullptr, false, false, {"Ctrl+Z", "Alt+Backspace"}, nullptr, QT_TRANSLATE_NOOP("Tr", "撤消最后一步操作"),
     QT_TRANSLATE_NOOP("Tr", "撤消")},
    {ID_NEXT_PANE, nullptr, nullptr, false, false, {"F6", nullptr}, nullptr, QT_TRANSLATE_NOOP("Tr", "切换到下一个窗格"), QT_TRANSLATE_NOOP("Tr", "下一窗格")},
    {ID_PREV_PANE, nullptr, nullptr, false, false, {"Shift+F6", nullptr}, nullptr, QT_TRANSLATE_NOOP("Tr", "切换回前一个窗格"), QT_TRANSLATE_NOOP("Tr", "前一窗格")},
    {ID_VIEW_TOOLBAR, kView, QT_TRANSLATE_NOOP("Tr", "工具栏(&T)"), false, false, {nullptr, nullptr}, nullptr, QT_TRANSLATE_NOOP("Tr", "显示或隐藏工具栏"),
     QT_TRANSLATE_NOOP("Tr", "显隐工具栏")},
    {ID_VIEW_STATUS_BAR, kView, QT_TRANSLATE_NOOP("Tr", "状态栏(&S)"), false, false, {nullptr, nullptr}, nullptr, QT_TRANSLATE_NOOP("Tr", "显示或隐藏状态栏"),
     QT_TRANSLATE_NOOP("Tr", "显隐状态栏")},
    {ID_VIEW_SEAMS, kView, QT_TRANSLATE_NOOP("Tr", "接缝(&J)"), false, false, {nullptr, nullptr}, nullptr,
     QT_TRANSLATE_NOOP("Tr", "在地图上显示或隐藏各幅之间接缝的核对结果"), QT_TRANSLATE_NOOP("Tr", "显隐接缝")},
    {ID_VIEW_ZOOMIN, kView, QT_TRANSLATE_NOOP("Tr", "放大"), true, false, {nullptr, nullptr}, ":/toolbar/zoomin.svg", QT_TRANSLATE_NOOP("Tr", "放大地图"), QT_TRANSLATE_NOOP("Tr", "放大")},
    {ID_VIEW_ZOOMOUT, kView, QT_TRANSLATE_NOOP("Tr", "缩小"), false, false, {nullptr, nullptr}, ":/toolbar/zoomout.svg", QT_TRANSLATE_NOOP("Tr", "缩小地图"), QT_TRANSLATE_NOOP("Tr", "缩小")},
    {ID_CAPTURE_WIZARD, kCapture, QT_TRANSLATE_NOOP("Tr", "抓图向导"), false, false, {nullptr, nullptr}, ":/toolbar/wizard.svg",
     QT_TRANSLATE_NOOP("Tr", "引导您完成全部抓图操作"), QT_TRANSLATE_NOOP("Tr", "向导")},
    {ID_CAPTURE_REGION, kCapture, QT_TRANSLATE_NOOP("Tr", "区域设定"), false, false, {nullptr, nullptr}, ":/toolbar/region.svg",
     QT_TRANSLATE_NOOP("Tr", "设定抓图区域"), QT_TRANSLATE_NOOP("Tr", "区域设定")},
    {ID_CAPTURE_WIDTH, kCapture, QT_TRANSLATE_NOOP("Tr", "宽度设定"), false, false, {nullptr, nullptr}, ":/toolbar/width.svg",
     QT_TRANSLATE_NOOP("Tr", "设定地图总宽度"), QT_TRANSLATE_NOOP("Tr", "宽度设定")},
    {ID_CAPTURE_HEIGHT, kCapture, QT_TRANSLATE_NOOP("Tr", "高度设定"), false, false, {nullptr, nullptr}, ":/toolbar/height.svg",
     QT_TRANSLATE_NOOP("Tr", "设定地图总高度"), QT_TRANSLATE_NOOP("Tr", "高度设定")},
    {ID_CAPTURE_START, kCapture, QT_TRANSLATE_NOOP("Tr", "开始抓图"), false, true, {nullptr, nullptr}, ":/toolbar/start.svg", QT_TRANSLATE_NOOP("Tr", "开始抓图"),
     QT_TRANSLATE_NOOP("Tr", "开始抓图")},
    {ID_CAPTURE_OPTIONS, kCapture, QT_TRANSLATE_NOOP("Tr", "选项"), false, false, {nullptr, nullptr}, nullptr, QT_TRANSLATE_NOOP("Tr", "设定参数和快捷键"), QT_TRANSLATE_NOOP("Tr", "选项")},
    {ID_HELP_CONTENTS, kHelp, QT_TRANSLATE_NOOP("Tr", "目录"), false, false, {nullptr, nullptr}, nullptr, QT_TRANSLATE_NOOP("Tr", "显示帮助文件"), QT_TRANSLATE_NOOP("Tr", "目录")},
    {ID_APP_ABOUT, kHelp, QT_TRANSLATE_NOOP("Tr", "关于(&A)..."), false, false, {nullptr, nullptr}, ":/toolbar/about.svg",
     QT_TRANSLATE_NOOP("Tr", "显示程序信息，版本号和版权"), QT_TRANSLATE_NOOP("Tr", "关于")},
};

constexpr int kToolBar[] = {
    ID_FILE_NEW,       ID_FILE_SAVE,     0, ID_CAPTURE_WIZARD, 0,
    ID_CAPTURE_REGION, ID_CAPTURE_WIDTH, ID_CAPTURE_HEIGHT, ID_CAPTURE_START, 0,
    ID_VIEW_ZOOMIN,    ID_VIEW_ZOOMOUT,  ID_EDIT_CLEAR, 0, ID_APP_ABOUT,
};
// clang-format on

} // namespace

std::span<const CommandDef> GetCommandTable()
{
    return kCommands;
}

std::span<const int> GetToolBarButtons()
{
    return kToolBar;
}
