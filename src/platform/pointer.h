// IPointer: the mouse pointer, for dragging another program's map. Points are screen pixels.
// The events go into the window system's input stream in the order they are called, as if the
// user had made them; the program under the pointer handles them on its own time.
#pragma once

#include <chrono>

// A release hold after which the gliding web maps measured (Leaflet and OpenLayers 2 as Debian
// ships them, in Chromium) see no speed at the release, with room for a loaded desktop.
inline constexpr std::chrono::milliseconds kStillReleaseHold{250};

class IPointer {
public:
    virtual ~IPointer() = default;

    // Moves the pointer to screen pixel (x, y).
    virtual void MoveTo(int x, int y) = 0;
    // Presses or releases the left button where the pointer is.
    virtual void LeftButtonDown() = 0;
    virtual void LeftButtonUp() = 0;
    // Hides the pointer before a grab and shows it again after, so it is never part of a tile.
    // Where grabs never contain the pointer this may do nothing.
    virtual void ShowPointer(bool bShow) = 0;
    // Hands the events made so far to the window system at once.
    virtual void Flush() {}
    // How long to pause before and after a press, for map programs that read a burst of pointer
    // events together and lose a drag whose press they see with the moves around it. Where the
    // window system needs no such pause (or keeps its own) this may do nothing.
    virtual void SetPressPause(std::chrono::milliseconds) {}
    // Whether each move with the button down is followed by the same pause, for map programs that
    // take a move only on their next frame and drop it when the release comes first (a browser).
    // Off by default: other programs (feh) pan short drags wrongly with it.
    virtual void SetMovePause(bool) {}
    // How long the button stays down, the pointer still, between a drag's last move and its
    // release; 0 (the default) releases at once. Maps that glide on after a quick drag reckon its
    // speed at the release from the moves of the last moments before it (the common web-map
    // libraries look back 50 to 200 ms from the release) and see none after such a hold: the map
    // stays where the drag put it. Nothing moves during the hold, as a move then would be speed.
    // Time the caller spends between the last move and the release counts toward the hold.
    virtual void SetReleaseHold(std::chrono::milliseconds) {}
};
