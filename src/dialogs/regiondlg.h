// CRegionDlg: the first page of the capture wizard (page 131, "抓图区域"). Its button runs the
// view's region setup with the wizard out of the way and then moves the wizard on by itself; the
// wizard cannot be left for the next page while the capture region is empty.
#pragma once

#include "framework/propertypage.h"

class CTilmakView;

enum : int {
    IDD_REGION_PAGE = 131,
    IDC_REGION_SETUP = 1004,
};

class CRegionDlg : public CPropertyPage {
public:
    CRegionDlg();
    ~CRegionDlg() override;

    // Only Next is offered.
    bool OnSetActive() override;
    // Refused with "请先指定抓图区域" while the region is empty.
    int OnWizardNext() override;
    // Button 1004 "区域设定".
    void OnRegionSetup();

    CTilmakView* m_pView = nullptr; // not owned; set by the wizard
};
