// A capture document wired to a simulated desktop, a test-driven timer and an application object,
// as the program wires the real ones: hotkeys and timer ticks go through the application's
// message filter. Plus the small helpers the capture tests share.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "capture/tilmakdoc.h"
#include "core/appmessage.h"
#include "core/tilmakappcore.h"
#include "imaging/palettes.h"
#include "platform/sim/mappicture.h"
#include "platform/sim/simdesktop.h"
#include "platform/sim/simtimer.h"
#include "settings/hotkey.h"
#include "tiffread.h"

// The standard palette of a depth without black, so every map pixel survives a paste (pure black
// is never copied) and the reduction to that depth is exact.
inline std::vector<RGBQUAD> MapColours(std::uint32_t bpp)
{
    const std::uint32_t depth = bpp == 24 ? 8 : bpp;
    const RGBQUAD* pal = StandardPalette(depth);
    std::vector<RGBQUAD> out;
    for (std::uint32_t i = 0; i < StandardPaletteSize(depth); ++i)
        if (pal[i].rgbRed | pal[i].rgbGreen | pal[i].rgbBlue)
            out.push_back(pal[i]);
    return out;
}

// A map program's window at `window` on a 1920 x 1200 screen (or larger when the window needs
// it), showing `picture`.
struct CaptureRig {
    CTilmakAppCore app;
    CSimTimer timer;
    std::unique_ptr<IMapPicture> picture;
    std::unique_ptr<CSimDesktop> desktop;
    CTilmakDoc doc;

    CaptureRig(std::unique_ptr<IMapPicture> pic, const CRect& window, int bpp = 8, ScreenSize screen = {})
        : picture(std::move(pic))
    {
        if (screen.cx == 0) {
            screen.cx = std::max(1920, window.right + 40);
            screen.cy = std::max(1200, window.bottom + 40);
        }
        desktop = std::make_unique<CSimDesktop>(screen, window, picture.get());
        // The fixed delay alone, grab by grab as the tests count them; SettleOn turns waiting on.
        doc.SetCaptureSettings({.BPP = bpp, .delay = 0.0f, .settle = false});
        app.SetMainWindowTimer(&timer);
        app.SetActiveDoc(&doc);
        timer.SetHandler([this](int id) { app.PreTranslateMessage(TilmakMessage::Timer(id)); });
        doc.SetPlatform(Platform());
        doc.OnNewDocument();
        doc.SetRegion(window);
    }

    // The simulated desktop's services and the test-driven timer; with bClock, the timer is the
    // clock too.
    CapturePlatform Platform(bool bClock = false)
    {
        CapturePlatform platform{desktop.get(), desktop.get(), desktop.get(), bClock ? &timer : nullptr};
        platform.pTimer = &timer;
        return platform;
    }

    // A setting changed while the capture is set up, as the pages hand them to the document.
    void SetDelay(float delay)
    {
        CaptureSettings settings = doc.GetCaptureSettings();
        settings.delay = delay;
        doc.SetCaptureSettings(settings);
    }

    // Waiting for the map to settle, by the test-driven timer's clock.
    void SettleOn()
    {
        CaptureSettings settings = doc.GetCaptureSettings();
        settings.settle = true;
        doc.SetCaptureSettings(settings);
        desktop->SetClock([this] { return timer.GetNow(); });
        doc.SetPlatform(Platform(true));
    }

    void Hotkey(int id) { app.PreTranslateMessage(TilmakMessage::HotKey(id)); }

    // The map's typed totals.
    void SetMapSize(int width, int height)
    {
        doc.SetMapTotal(MapAxis::Width, width);
        doc.SetMapTotal(MapAxis::Height, height);
    }

    // What the start page does when it opens: capture mode from the top-left tile, rightwards,
    // automatic capture off, and the mosaic prepared.
    MosaicState OpenStartPage()
    {
        doc.BeginCapture();
        MosaicState state = MosaicState::NoMapSize;
        doc.PrepareMosaic(&state);
        return state;
    }

    // A whole automatic capture as the user drives it: the map dragged to its top-left corner
    // by hand, the start hotkey, then every timer tick until the chain ends. Returns the ticks.
    int AutoCapture()
    {
        desktop->SetOffset(0, 0);
        Hotkey(AUTOSTART);
        return timer.RunUntilIdle(100000);
    }
};

// A file name in the temporary folder, removed when the object goes.
struct TempFile {
    std::string path;
    explicit TempFile(const std::string& name)
        : path((std::getenv("TMPDIR") ? std::string(std::getenv("TMPDIR")) : std::string("/tmp")) + "/tilmak-capture-" +
               std::to_string(::getpid()) + "-" + name)
    {}
    ~TempFile() { std::remove(path.c_str()); }
};

// A TIFF file read back as 0x00RRGGBB pixels, rows top-down.
using TiffPixels = tilmaktest::TiffPicture;
using tilmaktest::ReadTiff;

// The mosaic pixel at (x, y) counted from the top, as 0x00RRGGBB.
inline std::uint32_t MosaicPixel(const CxImage& img, std::int64_t x, std::int64_t y)
{
    return PackColor(img.GetPixelColor(x, img.GetHeight() - 1 - y));
}
