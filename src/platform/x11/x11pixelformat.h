// CX11PixelConverter: turns rows of an X server's pixels into the 32-bit blue, green, red,
// unused layout that a grab delivers, whatever the server's own layout: 32 or 24 bits per pixel
// in either byte order, 16 or 15 bits of packed colour, 30-bit deep colour, and 8-bit screens
// whose pixels index a colour map. Channels narrower than 8 bits are widened by repeating their
// bits (a 5-bit 31 becomes 255, 16 becomes 132), which is how the server itself reports those
// colours; wider channels keep their top 8 bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct X11PixelLayout {
    int bitsPerPixel = 32;  // 8, 16, 24 or 32
    bool bMsbFirst = false; // the image's byte order: most significant byte first
    // Direct colour: where each channel sits in a pixel value.
    std::uint32_t redMask = 0x00FF0000;
    std::uint32_t greenMask = 0x0000FF00;
    std::uint32_t blueMask = 0x000000FF;
    // Indexed colour: the colour of every pixel value (as 0x00RRGGBB); empty for direct colour.
    std::vector<std::uint32_t> colormap;
};

class CX11PixelConverter {
public:
    explicit CX11PixelConverter(const X11PixelLayout& layout);

    // False for layouts this cannot read (other pixel sizes, masks that are not contiguous runs
    // of bits, an indexed layout with too small a colour map).
    bool IsSupported() const { return m_bSupported; }
    // The server's bytes are already blue, green, red, unused: a grab can hand them out as they
    // are.
    bool IsBgrx() const { return m_bBgrx; }

    // Converts one row of width pixels from src (the server's layout) to dst (4 bytes a pixel).
    void ConvertRow(const std::uint8_t* src, std::uint8_t* dst, std::int64_t width) const;

private:
    struct Channel {
        std::uint32_t mask = 0;
        int shift = 0;                // position of the mask's lowest bit
        int bits = 0;                 // width of the mask
        std::uint8_t widen[256] = {}; // channel value -> 8 bits, for channels of up to 8 bits
    };

    static bool MakeChannel(std::uint32_t mask, Channel& channel);
    std::uint32_t ReadPixel(const std::uint8_t* p) const;
    std::uint32_t Colour(std::uint32_t pixel) const; // 0x00RRGGBB

    X11PixelLayout m_layout;
    bool m_bSupported = false;
    bool m_bBgrx = false;
    Channel m_red, m_green, m_blue;
    // Every pixel value's colour, for pixels of up to 16 bits (a table of at most 256 KB).
    std::vector<std::uint32_t> m_table;
};
