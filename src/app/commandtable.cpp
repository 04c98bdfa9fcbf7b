#include "app/commandtable.h"

#include "view/tilmakview.h"

namespace {

constexpr char kFile[] = "文件(&F)";
constexpr char kEdit[] = "编辑(&E)";
constexpr char kView[] = "查看(&V)";
constexpr char kCapture[] = "抓图";
constexpr char kHelp[] = "帮助(&H)";

// nID, menu, menu text, separator before, grayed, keys, picture, prompt, tooltip
// clang-format off
constexpr CommandDef kCommands[] = {
    {ID_FILE_NEW, kFile, "新建(&N)\tCtrl+N", false, false, {"Ctrl+N", nullptr}, ":/toolbar/new.svg",
     "建立新文档", "新建"},
    {ID_FILE_OPEN, nullptr, nullptr, false, false, {"Ctrl+O", nullptr}, nullptr, "打开一个现有文档", "打开"},
    {ID_FILE_SAVE, kFile, "保存(&S)\tCtrl+S", false, false, {"Ctrl+S", nullptr}, ":/toolbar/save.svg",
     "保存活动文档", "保存"},
    {ID_FILE_SAVE_AS, kFile, "另存为(&A)...", false, false, {nullptr, nullptr}, nullptr,
     "将活动文档以一个新文件名保存", "另存为"},
    {ID_FILE_MRU_FILE1, kFile, "最近文件", true, true, {nullptr, nullptr}, nullptr, "打开该文档", nullptr},
    {ID_APP_EXIT, kFile, "退出(&X)", true, false, {nullptr, nullptr}, nullptr, "退出应用程序；提示保存文档",
     "退出"},
    {ID_EDIT_CUT, kEdit, "剪切(&T)\tCtrl+X", false, false, {"Ctrl+X", "Shift+Del"}, nullptr,
     "剪切被选对象并将其置于剪贴板上", "剪切"},
    {ID_EDIT_COPY, kEdit, "复制(&C)\tCtrl+C", false, false, {"Ctrl+C", "Ctrl+Ins"}, nullptr,
     "复制被选对象并将其置于剪贴板上", "复制"},
    {ID_EDIT_PASTE, kEdit, "粘贴(&P)\tCtrl+V", false, false, {"Ctrl+V", "Shift+Ins"}, nullptr, "插入剪贴板内容",
     "粘贴"},
    {ID_EDIT_CLEAR, kEdit, "清除", true, false, {nullptr, nullptr}, ":/toolbar/clear.svg", "清除所有内容", "清除"},
    {ID_EDIT_UNDO, nullptr, nullptr, false, false, {"Ctrl+Z", "Alt+Backspace"}, nullptr, "撤消最后一步操作",
     "撤消"},
    {ID_NEXT_PANE, nullptr, nullptr, false, false, {"F6", nullptr}, nullptr, "切换到下一个窗格", "下一窗格"},
    {ID_PREV_PANE, nullptr, nullptr, false, false, {"Shift+F6", nullptr}, nullptr, "切换回前一个窗格", "前一窗格"},
    {ID_VIEW_TOOLBAR, kView, "工具栏(&T)", false, false, {nullptr, nullptr}, nullptr, "显示或隐藏工具栏",
     "显隐工具栏"},
    {ID_VIEW_STATUS_BAR, kView, "状态栏(&S)", false, false, {nullptr, nullptr}, nullptr, "显示或隐藏状态栏",
     "显隐状态栏"},
    {ID_VIEW_ZOOMIN, kView, "放大", true, false, {nullptr, nullptr}, ":/toolbar/zoomin.svg", "放大地图", "放大"},
    {ID_VIEW_ZOOMOUT, kView, "缩小", false, false, {nullptr, nullptr}, ":/toolbar/zoomout.svg", "缩小地图", "缩小"},
    {ID_CAPTURE_WIZARD, kCapture, "抓图向导", false, false, {nullptr, nullptr}, ":/toolbar/wizard.svg",
     "引导您完成全部抓图操作", "向导"},
    {ID_CAPTURE_REGION, kCapture, "区域设定", false, false, {nullptr, nullptr}, ":/toolbar/region.svg",
     "设定抓图区域", "区域设定"},
    {ID_CAPTURE_WIDTH, kCapture, "宽度设定", false, false, {nullptr, nullptr}, ":/toolbar/width.svg",
     "设定地图总宽度", "宽度设定"},
    {ID_CAPTURE_HEIGHT, kCapture, "高度设定", false, false, {nullptr, nullptr}, ":/toolbar/height.svg",
     "设定地图总高度", "高度设定"},
    {ID_CAPTURE_START, kCapture, "开始抓图", false, true, {nullptr, nullptr}, ":/toolbar/start.svg", "开始抓图",
     "开始抓图"},
    {ID_CAPTURE_OPTIONS, kCapture, "选项", false, false, {nullptr, nullptr}, nullptr, "设定参数和快捷键", "选项"},
    {ID_HELP_CONTENTS, kHelp, "目录", false, false, {nullptr, nullptr}, nullptr, "显示帮助文件", "目录"},
    {ID_APP_ABOUT, kHelp, "关于(&A)...", false, false, {nullptr, nullptr}, ":/toolbar/about.svg",
     "显示程序信息，版本号和版权", "关于"},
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
