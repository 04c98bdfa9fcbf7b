// CStartDlg: the page during whose life the capture runs (page 132, "开始抓图"), the last page of
// the capture wizard and the only one of the start-capture sheet. On opening it puts the document
// in capture mode from the top-left tile (or where a recovered capture stopped), registers the
// four capture hotkeys, has the mosaic prepared once its waiting text is on screen, and then
// tells the user what to do with the current key combinations. Leaving it ends the capture; the wizard's Finish asks
// first when the capture is unfinished.
//
// Where the automatic capture's key cannot reach the program (the desktop hands no keys to it, or
// another program holds the key), the page offers a button that starts the automatic capture after
// a countdown instead, long enough to bring the map program to the front; a second click cancels.
#pragma once

#include <vector>

#include <QString>

#include "settings/hotkey.h"

#include "framework/propertypage.h"

class CTilmakAppCore;
class CTilmakDoc;
enum class MosaicState;

enum : int {
    IDD_START_PAGE = 132,
    IDC_START_TEXT = 1005,
    IDC_START_COUNTDOWN = 1007,
};

// The preparation's one-shot timer on the page's window.
constexpr int kPrepareTimerId = 111;
// The countdown's timer, a tick a second.
constexpr int kCountdownTimerId = 112;

inline constexpr char kStartWaitingText[] = QT_TRANSLATE_NOOP("Tr", "正在为抓图准备内存，请稍候...");
inline constexpr char kCountdownButtonText[] = QT_TRANSLATE_NOOP("Tr", "%1 秒后开始自动抓图");
inline constexpr char kCountingDownButtonText[] = QT_TRANSLATE_NOOP("Tr", "还有 %1 秒开始自动抓图（点击取消）");
inline constexpr char kStartUnfinishedQuestion[] = QT_TRANSLATE_NOOP("Tr", "警告:抓图尚未完成。是否关闭抓图窗口？");

class CStartDlg : public CPropertyPage {
public:
    CStartDlg();
    ~CStartDlg() override;

    void DoDataExchange(CDataExchange* pDX) override;
    // Capture mode, hotkeys, the waiting text and the preparation's timer.
    bool OnInitDialog() override;
    // Only Finish is offered.
    bool OnSetActive() override;
    void OnOK() override;
    void OnCancel() override;
    // Asks first when the document holds an unfinished capture; No keeps the capture going.
    bool OnWizardFinish() override;
    // The preparation: the mosaic, then the instructions; and the countdown's seconds.
    void OnTimer(int nIDEvent) override;

    // The countdown button: starts the countdown, or cancels the one under way.
    void OnCountdownClicked();
    bool IsCountingDown() const { return m_nSecondsLeft > 0; }

    // Unregisters the four hotkeys and puts the document back to idle at the first tile.
    void EndCapture();

    // The message for a mosaic that could not be made for the map, or an empty text when it is
    // ready: the map's size is in it, so the user sees what did not fit.
    static QString GetMosaicProblemText(MosaicState state, int nMapWidth, int nMapHeight);

    CTilmakDoc* m_pDoc = nullptr;     // not owned; set before the sheet runs
    CTilmakAppCore* m_pApp = nullptr; // the settings and bindings; not owned; set with m_pDoc
    QString m_strText;                // exchanged with label 1005
    int m_nCountdownSeconds = 5;      // how long the countdown gives to bring the map program forward

private:
    void Prepare();
    // Whether the automatic capture's key reaches the program.
    bool IsAutoStartKeyUsable() const;
    void ShowCountdown();
    void StopCountdown();

    std::vector<HotKeyId> m_refused; // the capture bindings the system would not register
    int m_nSecondsLeft = 0;          // of the countdown under way; 0 when none runs
};
