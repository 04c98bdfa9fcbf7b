// The capture commands of the view that open windows: region setup (32772), the capture wizard
// (32775) and the sheets of the width page (32776), the height page (32777) and the start page
// (32774). Each sheet is modal over the main window and works with the view's document and the
// application it is given; the width and height pages are announced to the application
// (m_pWidthDlg, m_pHeightDlg) for as long as their sheet runs.
#pragma once

class CTilmakAppCore;
class CTilmakView;

// Lays the framing window over the map with the main window hidden; a changed region on a
// document with captured content clears it, after saying so.
void RegionSetup(CTilmakView* pView);
// Region, width, height and start pages, one after the other.
void RunCaptureWizard(CTilmakView* pView, CTilmakAppCore& app);
void RunWidthSheet(CTilmakView* pView, CTilmakAppCore& app);
void RunHeightSheet(CTilmakView* pView, CTilmakAppCore& app);
void RunStartSheet(CTilmakView* pView, CTilmakAppCore& app);

// Makes the view answer the five commands with the functions above.
void InstallCaptureCommands(CTilmakView* pView, CTilmakAppCore& app);
