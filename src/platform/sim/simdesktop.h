// CSimDesktop: a simulated screen for tests and benchmarks. It holds one map program's window at
// a fixed screen rectangle; the window shows a large map picture, of which the window's top-left
// pixel is picture pixel (offset x, offset y). A left-button drag that starts inside the window
// moves the picture with the pointer, pixel for pixel, as a map program's hand tool does; like
// real viewers it stops at the picture's edges (switchable). A grab returns the screen as it
// would look: the window's picture, a desktop pattern around it, no pointer.
//
// For tests of what the capture does when a map program misbehaves, a drag can be made to slip
// (the picture moves some pixels more or less than the pointer did, along the drag or across it)
// or to be lost (the picture does not move at all), or to show late, or can lose its first move as web maps do; after
// each drag the map can show blank tiles for a while, as a map that loads its tiles does; and one grab can show a popup
// over the window. The map can glide on after a quick drag, as web maps do (simglide.h), and show controls over itself
// while the pointer moves over the window (simhovercontrols.h). Time is what the clock given to it says (the
// test-driven timer's), 0 without one: then a glide is over as soon as it begins.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/mainwindow.h"
#include "platform/pointer.h"
#include "platform/rect.h"
#include "platform/screen.h"
#include "platform/sim/mappicture.h"
#include "platform/sim/simglide.h"
#include "platform/sim/simhovercontrols.h"

class CSimDesktop : public IScreen, public IPointer, public IMainWindow {
public:
    // One pointer or window event, in the order it happened.
    struct Event {
        enum Kind { Move, Down, Up, Hide, Show, Grab, Front } kind;
        int x = 0; // pointer position after a move; the grab rectangle's left for Grab
        int y = 0;
        bool operator==(const Event&) const = default;
    };

    // What goes wrong with one drag.
    struct DragFault {
        int slip = 0;      // pixels the picture moves beyond the pointer's travel, along each moved axis
        bool lost = false; // the map program misses the drag altogether
        int slipX = 0;     // pixels the picture moves beyond the drag to show more of the map's
        int slipY = 0;     // right (bottom) side, whatever the drag's direction
        // The screen shows the drag's movement only this long after the drag ends, as a loaded
        // desktop may; drags after it show in order after it.
        unsigned lateMs = 0;
    };

    // Blank tiles after a drag: the map is drawn in square tiles of `tileSize` picture pixels, and
    // after each drag ends every tile in the window shows `colour` until a time between minMs and
    // maxMs later, different for each tile and drag.
    struct TileLoading {
        int tileSize = 256;
        unsigned minMs = 200;
        unsigned maxMs = 800;
        std::uint32_t colour = 0x00E0E0E0;
    };

    // The picture is not owned and must outlive the desktop.
    CSimDesktop(ScreenSize screen, const CRect& window, const IMapPicture* picture);

    // --- Scene ---
    // Puts the map at (x, y), a glide under way stopped.
    void SetOffset(std::int64_t x, std::int64_t y);
    // Where the map program has the map now, a glide under way included (shown on the screen once
    // any late drag has shown).
    std::int64_t GetOffsetX() const;
    std::int64_t GetOffsetY() const;
    // Whether the map stops at the picture's edges (on by default). Without it the window shows
    // the background colour beyond the picture.
    void SetClamping(bool bClamp) { m_bClamp = bClamp; }
    // The colour the window shows where there is no picture.
    void SetBackground(std::uint32_t bgrx) { m_background = bgrx; }
    // The colour of desktop pixel (x, y), outside the window.
    static std::uint32_t DesktopPixel(std::int64_t x, std::int64_t y);
    // What the screen shows at (x, y), as a grab would return it.
    std::uint32_t ScreenPixel(std::int64_t x, std::int64_t y) const;

    // --- Faults ---
    // Drags are counted from 0 in the order their button goes down.
    void SetDragFault(int dragIndex, DragFault fault) { m_faults[dragIndex] = fault; }
    // The same fault for every drag from now on.
    void SetDragFaultForAll(DragFault fault)
    {
        m_allFault = fault;
        m_hasAllFault = true;
    }
    void SetTileLoading(const TileLoading& loading)
    {
        m_loading = loading;
        m_bLoading = true;
    }
    // Grab number grabIndex (counted from 0, as GetGrabCount counts) shows a box of `colour`
    // over the screen rectangle rc.
    void SetPopup(int grabIndex, const CRect& rc, std::uint32_t colour)
    {
        m_popupGrab = grabIndex;
        m_popup = rc;
        m_popupColour = colour;
    }
    // The clock in milliseconds the tile loading goes by.
    void SetClock(std::function<std::uint64_t()> now) { m_clock = std::move(now); }
    // A map program that reads a burst of pointer events together: it misses every drag pressed
    // with a pause shorter than `least` around the press.
    void SetLeastPressPause(std::chrono::milliseconds least) { m_leastPressPause = least; }
    // A map program that takes a drag's first move beyond `tolerance` pixels (summed over both
    // axes) to pick the map up, and follows the pointer only from there, as web maps do: the map
    // moves by the drag less that first move. A negative tolerance follows from the press (the
    // default).
    void SetPickUpOnFirstMove(int tolerance) { m_pickupTolerance = tolerance; }
    // The pause around the press the drags are made with now.
    std::chrono::milliseconds GetPressPause() const { return m_pressPause; }
    // How long the drags hold the button still before the release now (no time passes here: a map
    // that glides reckons its speed as if the release came that much later).
    std::chrono::milliseconds GetReleaseHold() const { return m_releaseHold; }
    // Makes every grab fail, as a window system that refuses them.
    void SetGrabRefused(bool bRefused) { m_bGrabRefused = bRefused; }

    // --- Gliding and hover controls ---
    // A map that glides on after a drag by `law`; a press stops a glide under way, as it does in
    // the libraries, and the map's edges stop it when the map stops at them.
    void SetGlide(const GlideLaw& law)
    {
        m_glideLaw = law;
        m_bGlideOn = true;
    }
    // Whether the map is gliding now, and how many drags have glided.
    bool IsGliding() const;
    int GetGlideCount() const { return m_glideCount; }
    // Controls over the map while the pointer moves over the window, fading out after (a move of
    // the pointer outside the window is no motion over it).
    void SetHoverControls(const HoverControls& controls)
    {
        m_hover = controls;
        m_bHoverOn = true;
    }
    // Whether the controls show now, faded or fully.
    bool AreHoverControlsShown() const;

    // --- Record ---
    const std::vector<Event>& GetEvents() const { return m_events; }
    void ClearEvents() { m_events.clear(); }
    int GetDragCount() const { return m_dragCount; }
    int GetGrabCount() const { return m_grabCount; }
    int GetFrontCount() const { return m_frontCount; }
    // Grabs made while the pointer was shown.
    int GetGrabsWithPointerShown() const { return m_grabsWithPointer; }
    bool IsButtonDown() const { return m_bButtonDown; }
    int GetPointerX() const { return m_pointerX; }
    int GetPointerY() const { return m_pointerY; }
    // Keep a record of every event (on by default); a long benchmark turns it off.
    void SetRecording(bool bRecord) { m_bRecord = bRecord; }

    // --- IScreen ---
    ScreenSize GetScreenSize() const override { return m_screen; }
    std::unique_ptr<CScreenBitmap> Grab(const CRect& rc) override;

    // --- IPointer ---
    void MoveTo(int x, int y) override;
    void LeftButtonDown() override;
    void LeftButtonUp() override;
    void ShowPointer(bool bShow) override;
    void SetPressPause(std::chrono::milliseconds pause) override { m_pressPause = pause; }
    void SetReleaseHold(std::chrono::milliseconds hold) override { m_releaseHold = hold; }

    // --- IMainWindow ---
    void BringToFront() override;

private:
    void Record(Event::Kind kind, int x, int y);
    bool InWindow(int x, int y) const;
    void ApplyDrag(bool bFinal);
    void ClampOffset(std::int64_t& x, std::int64_t& y) const;
    // The offset the screen shows now: the map program's, or an older one while a late drag has
    // not shown yet.
    void GetShownOffset(std::int64_t& x, std::int64_t& y) const;
    std::uint64_t Now() const { return m_clock ? m_clock() : 0; }
    // Blanks the window's tiles that have not loaded yet in a grab of `clip` at `out`.
    void BlankLoadingTiles(const CRect& clip, std::uint32_t* out) const;
    void DrawPopup(const CRect& clip, std::uint32_t* out) const;
    // The map program's offset at `now`: where the last drag left it, and as far as a glide from
    // there has gone by then.
    void MapOffsetAt(std::uint64_t now, std::int64_t& x, std::int64_t& y) const;
    // Ends a glide where it is now.
    void StopGlide();

    ScreenSize m_screen;
    CRect m_window;
    const IMapPicture* m_picture;
    std::int64_t m_offsetX = 0;
    std::int64_t m_offsetY = 0;
    bool m_bClamp = true;
    std::uint32_t m_background = 0x00F0F0F0;

    int m_pointerX = 0;
    int m_pointerY = 0;
    bool m_bPointerShown = true;
    bool m_bButtonDown = false;
    bool m_bDragging = false; // the press landed in the window and the map program took it
    int m_anchorX = 0;
    int m_anchorY = 0;
    std::int64_t m_anchorOffsetX = 0;
    std::int64_t m_anchorOffsetY = 0;
    DragFault m_currentFault;
    int m_pickupTolerance = -1;
    bool m_bAwaitingPickup = false; // the drag has not been picked up by a first move yet

    std::map<int, DragFault> m_faults;
    DragFault m_allFault;
    bool m_hasAllFault = false;
    std::chrono::milliseconds m_pressPause{25};
    std::chrono::milliseconds m_leastPressPause{0};
    std::chrono::milliseconds m_releaseHold{0};
    bool m_bGrabRefused = false;
    TileLoading m_loading;
    bool m_bLoading = false;
    std::uint64_t m_dragEnd = 0; // when the last drag ended
    // Late drags: the offsets the screen is yet to show, each from its time on, and the one it
    // shows before the first of them. Held from the press of a late drag until it ends.
    struct LateOffset {
        std::uint64_t showAt;
        std::int64_t x;
        std::int64_t y;
    };
    std::vector<LateOffset> m_late;
    bool m_bHeld = false;
    std::int64_t m_shownX = 0;
    std::int64_t m_shownY = 0;
    int m_popupGrab = -1;
    CRect m_popup;
    std::uint32_t m_popupColour = 0;
    std::function<std::uint64_t()> m_clock;

    GlideLaw m_glideLaw;
    bool m_bGlideOn = false;
    CGlideTracker m_glideTracker;
    // The glide under way: from the offset where the drag left the map, the pointer's way.
    bool m_bGliding = false;
    std::uint64_t m_glideStart = 0;
    CGlideTracker::Vector m_glide;
    int m_glideCount = 0;
    HoverControls m_hover;
    bool m_bHoverOn = false;
    bool m_bHoverSeen = false; // the pointer has moved over the window
    std::uint64_t m_lastMotion = 0;

    std::vector<Event> m_events;
    bool m_bRecord = true;
    int m_dragCount = 0;
    int m_grabCount = 0;
    int m_frontCount = 0;
    int m_grabsWithPointer = 0;

    // Grab buffers are reused once the bitmap that held one has been deleted.
    std::shared_ptr<std::vector<std::uint32_t>> m_buffer;
};
