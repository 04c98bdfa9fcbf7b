// CParamsDlg: the options sheet's page "参数" (page 135). It edits the delay before each
// automatic capture step and the colour depth of the mosaic, and on OK writes them to the
// application and saves the settings file. It also carries the overlap setting in a field the
// user never sees: the field always holds 0, so every OK stores an overlap of 0. A check box
// chooses whether the automatic capture waits for the map to settle after each drag.
#pragma once

#include "framework/propertypage.h"

class CTilmakAppCore;
class QCheckBox;
class QComboBox;

enum : int {
    IDD_PARAMS_PAGE = 135,
    IDC_PARAMS_DELAY = 1018,
    IDC_PARAMS_BPP = 1029,
    IDC_PARAMS_OVERLAP = 1032,
    IDC_PARAMS_SETTLE = 1033,
};

inline constexpr char kSaveSettingsFailed[] = QT_TRANSLATE_NOOP("Tr", "无法保存设置");

class CParamsDlg : public CPropertyPage {
public:
    CParamsDlg();
    ~CParamsDlg() override;

    void DoDataExchange(CDataExchange* pDX) override;
    // The delay from the application, the four colour depths, the application's depth selected
    // (none when it is not one of them).
    bool OnInitDialog() override;
    // Delay, depth (when one is selected), overlap and settling to the application, then the
    // settings file.
    void OnOK() override;

    QComboBox* m_cbBPP = nullptr;     // combo 1029, attached by the data exchange
    QCheckBox* m_chkSettle = nullptr; // check box 1033
    float m_fDelay = 0.0f;            // seconds, edit 1018
    float m_fOverlap = 0.0f;          // percent, hidden edit 1032
    CTilmakAppCore* m_pApp = nullptr; // the settings; not owned; set before the sheet runs
};
