// Dialog data exchange: moving values between a dialog's members and its numbered controls, in
// both directions, with the checks a dialog asks for. Reading (bSaveAndValidate) parses each
// control's text; the first value that does not parse or lies outside its range is reported with
// the standard prompt, the keyboard focus goes to its control with the whole text selected, and
// the exchange stops there: later members keep what they held. Writing shows each member in its
// control.
//
// The prompts are the ones users of Chinese Windows programs know from every dialog:
// "请输入一个整数。", "请输入一个数字。", "请输入一个在 %1 和 %2 之间的整数。" and their kin.
#pragma once

#include <QString>

class CDialogItems;
class QWidget;

// The standard prompts of failed exchanges; %1 and %2 stand for the ends of a range.
inline constexpr char kPromptParseInt[] = QT_TRANSLATE_NOOP("Tr", "请输入一个整数。");
inline constexpr char kPromptParseUInt[] = QT_TRANSLATE_NOOP("Tr", "请输入一个正整数。");
inline constexpr char kPromptParseReal[] = QT_TRANSLATE_NOOP("Tr", "请输入一个数字。");
inline constexpr char kPromptIntRange[] = QT_TRANSLATE_NOOP("Tr", "请输入一个在 %1 和 %2 之间的整数。");
inline constexpr char kPromptRealRange[] = QT_TRANSLATE_NOOP("Tr", "请输入一个在 %1 和 %2 之间的数字。");
inline constexpr char kPromptStringSize[] = QT_TRANSLATE_NOOP("Tr", "请输入不超过 %1 个字符。");

class CDataExchange {
public:
    CDataExchange(CDialogItems* pDlg, bool bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlg(pDlg) {}

    // The control nID, remembered as the one a following range check refers to. Null when the
    // dialog has no such control.
    QWidget* PrepareCtrl(int nID);
    // Ends the exchange as failed after its prompt has been shown: the last prepared control gets
    // the focus (an edit with its whole text selected) and nothing more is exchanged.
    void Fail();
    QWidget* GetLastControl() const { return m_pLastControl; }
    // Whether an earlier step has failed; every exchange helper then does nothing.
    bool Failed() const { return m_bFailed; }

    const bool m_bSaveAndValidate; // true: controls to members (with checks); false: members to controls
    CDialogItems* const m_pDlg;

private:
    QWidget* m_pLastControl = nullptr;
    bool m_bFailed = false;
};

// Parsing as the exchange does it: blanks (spaces, tabs) around the number, an optional sign,
// decimal digits, and nothing else. Out-of-range integers fail rather than wrap or saturate.
bool ParseDialogInt(const QString& text, int& value);
bool ParseDialogUInt(const QString& text, unsigned& value);
// A decimal number: digits with an optional point and exponent (no hexadecimal, no "inf" or
// "nan"), read in the C locale whatever the user's locale.
bool ParseDialogDouble(const QString& text, double& value);
// A number as the exchange writes it: "%.*g" with the type's significant digits.
QString FormatDialogFloat(float value);
QString FormatDialogDouble(double value);

// --- Text of edits and labels ---
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, unsigned& value);
void DDX_Text(CDataExchange* pDX, int nIDC, float& value);
void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
void DDX_Text(CDataExchange* pDX, int nIDC, QString& value);

// --- Radio groups ---
// value is the index of the checked button in the group that begins at radio nIDC, -1 when none
// is checked. Writing -1 unchecks them all.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);

// --- Checks, right after the exchange of the same member; only when reading ---
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, unsigned value, unsigned minVal, unsigned maxVal);
void DDV_MinMaxFloat(CDataExchange* pDX, float value, float minVal, float maxVal);
void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minVal, double maxVal);
void DDV_MaxChars(CDataExchange* pDX, const QString& value, int nChars);
