// CX11Screen: the X screen's pixels for the capture. A grab reads a rectangle of the root window,
// which on X11 never contains the pointer, and delivers it as 32-bit blue, green, red, unused
// pixels whatever the server's layout.
//
// The fast path is MIT-SHM: the server writes the pixels straight into a shared-memory segment,
// and on the usual 24-bit screens the bitmap handed out is that segment itself, with no copy. The
// segments are kept for later grabs of the same size once their bitmaps are gone: a capture holds
// a few grabs at a time (the tile before, the last grab while the map settles, the tile being
// pasted), and a new segment costs a round trip to the server and a page fault on each of its
// pages, on both sides, the first time it is written and read. Where the server has
// no MIT-SHM, or cannot reach our segments (a remote display, another machine's container), grabs
// go through XGetImage instead.
#pragma once

#include <memory>
#include <vector>

#include "platform/screen.h"

class CX11Connection;
class CX11PixelConverter;

class CX11Screen : public IScreen {
public:
    enum class Method {
        Auto,     // MIT-SHM when the server can use it, XGetImage otherwise
        GetImage, // always XGetImage
    };

    explicit CX11Screen(std::shared_ptr<CX11Connection> connection, Method method = Method::Auto);
    ~CX11Screen() override;

    // The size of the root window now (it follows screen changes made while the program runs).
    ScreenSize GetScreenSize() const override;
    std::unique_ptr<CScreenBitmap> Grab(const CRect& rc) override;

    // Grabs go through shared memory (until the server refuses a segment).
    bool IsUsingShm() const { return m_bUseShm; }
    // The screen's pixel layout is one we can read; without it every grab gives no bitmap.
    bool IsLayoutSupported() const;

private:
    struct Segment;

    std::shared_ptr<Segment> AcquireSegment(int width, int height);
    std::unique_ptr<CScreenBitmap> GrabShm(const CRect& rc);
    std::unique_ptr<CScreenBitmap> GrabGetImage(const CRect& rc);
    // A bitmap of our own with the pixels of an image of the server's layout.
    std::unique_ptr<CScreenBitmap> Convert(const unsigned char* data, std::size_t bytesPerLine, int width,
                                           int height) const;
    void UpdateColormap();

    std::shared_ptr<CX11Connection> m_connection;
    bool m_bUseShm = false;
    bool m_bIndexed = false; // pixels index the screen's colour map, which programs may change
    std::unique_ptr<CX11PixelConverter> m_converter;
    // Segments kept at most: a capture's grabs held at once, and one for the next grab.
    static constexpr std::size_t kKeptSegments = 6;
    std::vector<std::shared_ptr<Segment>> m_segments; // the newest last
};
