// The map size pages: CWidthDlg (page 133, "地图宽度设定") and CHeightDlg (page 134,
// "地图高度设定"). Each tells the capture document the map's total width (height), typed or
// measured. While the page is open the document measures: ten hotkeys are registered, and every
// hotkey drag of the map along the page's dimension adds to the total, and the page, a view of
// the document while it measures, shows each new total. Next (in the wizard) or OK (in the page's own sheet)
// stores a typed total and ends the measuring; Cancel ends it and keeps what was measured.
//
// The two pages are twins; CMapSizeDlg holds everything, and each page's numbers and texts come
// from its MapSizePageInfo.
#pragma once

#include <vector>

#include "capture/tilmakdoc.h"
#include "core/tilmakappcore.h"
#include "dialogs/hotkeylines.h"
#include "framework/doc/document.h"
#include "framework/propertypage.h"

// Controls of pages 133 and 134.
enum : int {
    IDD_WIDTH_PAGE = 133,
    IDD_HEIGHT_PAGE = 134,
    IDC_WIDTH_TOTAL = 1006,
    IDC_WIDTH_TYPED = 1009,
    IDC_WIDTH_DETECTED = 1010,
    IDC_WIDTH_MEASURED = 1011,
    IDC_MAPSIZE_RESET = 1012,
    IDC_HEIGHT_TYPED = 1013,
    IDC_HEIGHT_TOTAL = 1014,
    IDC_HEIGHT_DETECTED = 1015,
    IDC_HEIGHT_MEASURED = 1016,
    IDC_HOTKEY_AUTOSTART = 1020,
    IDC_HOTKEY_AUTOSTOP = 1021,
    IDC_HOTKEY_RIGHT = 1024,
    IDC_HOTKEY_LEFT = 1025,
    IDC_HOTKEY_DOWN = 1026,
    IDC_HOTKEY_UP = 1027,
    IDC_HOTKEY_RIGHT10 = 1036,
    IDC_HOTKEY_LEFT10 = 1037,
    IDC_HOTKEY_DOWN10 = 1038,
    IDC_HOTKEY_UP10 = 1039,
    IDC_MAPSIZE_INSTRUCTION = 1050, // the instruction, ending with the heading of the hotkey lines
};

// The pages say what the mark on a refused hotkey means and where the keys are changed.
inline constexpr char kRefusedHotKeysHeading[] =
    QT_TRANSLATE_NOOP("Tr", "\n\n可使用的快捷键（标 * 的未能注册，可在 抓图 > 选项 中更改）：");
// Where the desktop does not hand the keys to the program, the lines show the commands to bind.
inline constexpr char kUnboundHotKeysHeading[] =
    QT_TRANSLATE_NOOP("Tr", "\n\n这个桌面不把按键直接交给抓图：以 tilmak --hotkey 开头的一行，请先在桌面的键盘设置中"
                            "把一个按键绑定到这条命令，按下它即执行该行的操作：");
inline constexpr char kRefusedHotKeysNote[] =
    QT_TRANSLATE_NOOP("Tr", "标 * 的快捷键未能注册（可能已被其他程序占用），按下没有作用。"
                            "可关闭本窗口，在 抓图 > 选项 中改用其他组合键。");

// What makes a size page the width page or the height page.
struct MapSizePageInfo {
    int nTemplate;
    const char* caption;
    int cx, cy;         // template size, dialog units
    int nTypedRadio;    // "指定…:" (typed total), first of the radio group
    int nDetectedRadio; // "检测…:" (detected total)
    int nTotalEdit;     // the typed total, which also shows the detected one
    int nMeasuredLabel; // the detected total
    const char* typedText;
    const char* detectedText;
    const char* instruction;
    const char* emptyMessage;   // Next with a total of 0
    const char* changedMessage; // the total changed on a document with captured content
    bool bWidth;                // the width page measures m_nMapWidth, the height page m_nMapHeight
};

extern const MapSizePageInfo kWidthPageInfo;
extern const MapSizePageInfo kHeightPageInfo;

class CMapSizeDlg : public CPropertyPage, public IDocumentView {
public:
    explicit CMapSizeDlg(const MapSizePageInfo& info);
    ~CMapSizeDlg() override;

    const MapSizePageInfo& GetInfo() const { return m_info; }

    void DoDataExchange(CDataExchange* pDX) override;
    // Starts measuring from position 0 along the page's dimension: bindings registered, the
    // document in the page's mode, the hotkey lines filled in.
    bool OnInitDialog() override;
    // OK of the page's own sheet: ApplyTotal, whatever the total.
    void OnOK() override;
    // Cancel ends the measuring; the document keeps what was measured.
    void OnCancel() override;
    int OnWizardBack() override;
    // Refused with the page's message while the edit holds 0; otherwise ApplyTotal.
    int OnWizardNext() override;

    // Stores a typed total, ends the measuring, clears captured content that no longer fits
    // the map (after saying so) and gives the views the new size.
    void ApplyTotal();
    // Unregisters the ten bindings, stops listening to the document and takes it out of
    // measuring.
    void EndMeasuring();

    // A new measured total along the page's dimension is shown; other changes are not the
    // page's.
    void OnUpdate(int nHint) override;
    // Shows a total in the detected label and the edit.
    void ShowMapTotal(int nTotal);

    int m_nEntryTotal = 0;            // the document's total when the page was created
    CTilmakDoc* m_pDoc = nullptr;     // not owned; set before the sheet runs
    CTilmakAppCore* m_pApp = nullptr; // the bindings; not owned; set with m_pDoc
    int m_nTotal = 0;                 // edit: the typed (or shown detected) total
    int m_nSource = -1;               // radios: 0 typed, 1 detected, -1 none

private:
    void OnTypedClicked();
    void OnDetectedClicked();
    void OnReset();
    MapAxis GetAxis() const;
    int DocumentTotal() const;
    void StopListening();

    const MapSizePageInfo& m_info;
    std::vector<HotKeyId> m_refused; // the bindings the system would not register, in order
};

class CWidthDlg : public CMapSizeDlg {
public:
    CWidthDlg() : CMapSizeDlg(kWidthPageInfo) {}
};

class CHeightDlg : public CMapSizeDlg {
public:
    CHeightDlg() : CMapSizeDlg(kHeightPageInfo) {}
};
