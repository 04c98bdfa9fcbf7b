// What the capture dialog tests share: a main window with the mosaic view over a capture document
// that drags a simulated map program's map, an application object with the default bindings and a
// hotkey service that only records what is registered, and helpers to find the open windows.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>

#include "capture/tilmakdoc.h"
#include "core/tilmakappcore.h"
#include "dialogs/capturesheets.h"
#include "dialogs/mapsizedlg.h"
#include "dialogs/regiondlg.h"
#include "dialogs/setregiondlg.h"
#include "dialogs/startdlg.h"
#include "framework/messagebox.h"
#include "framework/propertysheet.h"
#include "imaging/palettes.h"
#include "modalscript.h"
#include "platform/hotkeyservice.h"
#include "platform/sim/mappicture.h"
#include "platform/sim/simdesktop.h"
#include "view/tilmakview.h"

// Registers whatever it is asked to and remembers it, except the ids it is told another program
// holds; nothing is grabbed anywhere.
class CRecordingHotKeys : public IHotKeyService {
public:
    int RegisterHotKey(int id, int modifiers, int vk) override
    {
        if (refused.count(id))
            return 0;
        registered[id] = {modifiers, vk};
        calls.push_back(id);
        return 1;
    }
    void UnregisterHotKey(int id) override
    {
        registered.erase(id);
        calls.push_back(-id);
    }
    void SetHandler(Handler) override {}

    std::map<int, std::pair<int, int>> registered; // id -> (modifiers, vk)
    std::vector<int> calls;                        // id registered, -id unregistered
    std::set<int> refused;                         // ids whose registration fails
};

// The application object with the settings' defaults, whatever file lies beside the test.
class CTestApp : public CTilmakAppCore {
public:
    CTestApp() { LoadSettings(); }
    std::string GetSettingsPath() const override { return "/nonexistent/tilmak-dialog-tests/tilmak.ini"; }
};

inline std::vector<RGBQUAD> Colours8()
{
    std::vector<RGBQUAD> out;
    for (std::uint32_t i = 0; i < StandardPaletteSize(8); ++i) {
        const RGBQUAD c = StandardPalette(8)[i];
        if (c.rgbRed | c.rgbGreen | c.rgbBlue)
            out.push_back(c);
    }
    return out;
}

// The map program's window at kMapWindow on a 1920 x 1200 screen, its map 3000 x 2000.
inline constexpr CRect kMapWindow(100, 100, 900, 700);

struct CaptureDialogRig {
    CTestApp app;
    CRecordingHotKeys hotkeys;
    CPatternMapPicture picture{3000, 2000, Colours8(), 3, 3};
    CSimDesktop desktop{ScreenSize{1920, 1200}, kMapWindow, &picture};
    CTilmakDoc doc;
    QMainWindow mainWnd;
    CTilmakView* pView = nullptr;

    CaptureDialogRig()
    {
        app.BPP = 8;
        app.settle = false; // the fixed delay alone, grab by grab as the tests count them
        app.SetHotKeyService(&hotkeys);
        app.SetActiveDoc(&doc);
        doc.SetCaptureSettings(app.GetCaptureSettings());
        doc.SetPlatform(CapturePlatform{&desktop, &desktop, &desktop});
        doc.OnNewDocument();
        pView = new CTilmakView(&mainWnd);
        pView->SetDocument(&doc);
        mainWnd.setCentralWidget(pView);
        mainWnd.resize(640, 480);
        mainWnd.show();
    }
    ~CaptureDialogRig() { app.SetHotKeyService(nullptr); }

    void Hotkey(int id) { app.PreTranslateMessage(TilmakMessage::HotKey(id)); }

    // A document that holds captured content: a mosaic with a pixel in it, modified.
    void GiveContent()
    {
        CxImage mosaic;
        mosaic.Create(50, 40, 8);
        mosaic.SetPalette(StandardPalette(8), 256);
        mosaic.SetPixelIndex(3, 4, 77);
        doc.SetMosaic(std::move(mosaic));
        doc.SetModifiedFlag(true);
    }
    bool ContentCleared() const { return doc.GetImage().GetPixelIndex(3, 4) == 0 && !doc.IsModified(); }

    std::vector<int> Registered() const
    {
        std::vector<int> ids;
        for (const auto& [id, combination] : hotkeys.registered)
            ids.push_back(id);
        return ids;
    }
};

// The ten measuring bindings, sorted by id.
inline const std::vector<int> kMeasuringIds = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
inline const std::vector<int> kCaptureIds = {AUTOSTART, AUTOSTOP, STEP, SNAP};

inline CPropertySheet* ActiveSheet()
{
    auto* pSheet = dynamic_cast<CPropertySheet*>(QApplication::activeModalWidget());
    return pSheet && pSheet->isVisible() ? pSheet : nullptr;
}

inline CSetRegionDlg* ActiveFraming()
{
    auto* pDlg = dynamic_cast<CSetRegionDlg*>(QApplication::activeModalWidget());
    return pDlg && pDlg->isVisible() ? pDlg : nullptr;
}

// Waits for a sheet whose active page is of type Page.
template <typename Page>
bool SheetOn()
{
    CPropertySheet* pSheet = ActiveSheet();
    return pSheet && dynamic_cast<Page*>(pSheet->GetActivePage());
}

template <typename Page>
Page* ActivePage()
{
    CPropertySheet* pSheet = ActiveSheet();
    return pSheet ? dynamic_cast<Page*>(pSheet->GetActivePage()) : nullptr;
}

inline QLineEdit* EditOf(CDialogItems* pDlg, int nID)
{
    return qobject_cast<QLineEdit*>(pDlg->GetDlgItem(nID));
}

inline QAbstractButton* ButtonOf(CDialogItems* pDlg, int nID)
{
    return qobject_cast<QAbstractButton*>(pDlg->GetDlgItem(nID));
}

// Types four numbers into the framing window's edits: left, top, right, bottom.
inline void TypeRegion(CSetRegionDlg* pDlg, const char* left, const char* top, const char* right, const char* bottom)
{
    EditOf(pDlg, IDC_REGION_LEFT)->setText(QString::fromUtf8(left));
    EditOf(pDlg, IDC_REGION_TOP)->setText(QString::fromUtf8(top));
    EditOf(pDlg, IDC_REGION_RIGHT)->setText(QString::fromUtf8(right));
    EditOf(pDlg, IDC_REGION_BOTTOM)->setText(QString::fromUtf8(bottom));
}

// What the framing window's edits show, as a rectangle.
inline CRect EditsOf(CSetRegionDlg* pDlg)
{
    auto value = [&](int nID) { return EditOf(pDlg, nID)->text().toInt(); };
    return CRect(value(IDC_REGION_LEFT), value(IDC_REGION_TOP), value(IDC_REGION_RIGHT), value(IDC_REGION_BOTTOM));
}

inline std::ostream& operator<<(std::ostream& os, const CRect& rc)
{
    return os << "(" << rc.left << ", " << rc.top << ", " << rc.right << ", " << rc.bottom << ")";
}
