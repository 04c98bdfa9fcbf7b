// CxImage: the program's image object. Holds a picture of 1, 4, 8 or 24 bits per pixel, with a
// palette for the palette depths, rows stored bottom-up (row 0 is the picture's bottom row) and
// each row padded to a multiple of four bytes. Tiles and the mosaic are both CxImage objects.
//
// Large images are allocated so that a black (all-zero) canvas costs no time: pages are mapped
// lazily by the kernel and only touched when pixels are written. An image too large for memory
// lives in a scratch file the kernel pages to disk (pixelmemory.h); nothing else differs. Failures never throw; they
// return false and leave a text in GetLastError(); a failed save also leaves its reason (the system's error number and
// text, or the file library's message) in GetLastErrno() and GetLastErrorReason().
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "imaging/pixelmemory.h"
#include "imaging/rgbquad.h"

class CSaveProgress;

// File formats written by Save.
enum : std::uint32_t {
    CXIMAGE_FORMAT_PNG = 4,
    CXIMAGE_FORMAT_TIF = 6,
};

// How Save compresses a 24-bit TIFF: JPEG at quality 90 (small, but no pixel is kept exactly) or
// Deflate with the horizontal predictor (every pixel kept). The palette depths are lossless either
// way, and PNG is always lossless.
enum class TiffRgb : std::uint8_t { Jpeg, Deflate };

class CxImage {
public:
    explicit CxImage(std::uint32_t imagetype = 0);
    ~CxImage();
    CxImage(const CxImage& other);
    CxImage& operator=(const CxImage& other);
    CxImage(CxImage&& other) noexcept;
    CxImage& operator=(CxImage&& other) noexcept;

    // Replaces the image by a black one (every byte 0) of the given size and depth (1, 4, 8, 24).
    // Palette depths get a gray ramp palette, as a fresh DIB would; callers set their own.
    bool Create(std::int64_t width, std::int64_t height, std::uint32_t bpp, std::uint32_t imagetype = 0);
    // Frees the pixels; the image becomes empty.
    bool Destroy();
    // Moves the pixels into the file fd (opened read-write by the caller, taken over: closed with
    // the image, or at once on failure), mapped shared, where they stay as GetBits shows them while
    // the image lives, and after it (or the program) ends; what the file held goes. Black pages
    // are not written. The image is unchanged but for where its pixels live (GetBits moves). False,
    // with the image as it was, on failure.
    bool MoveToFile(int fd);
    // Replaces the image by the pixels of such a file (fd taken over as above), for an image of the
    // given size and depth (palette depths get the gray ramp; set the right palette after). False
    // when the file cannot hold them.
    bool AttachFile(int fd, std::int64_t width, std::int64_t height, std::uint32_t bpp);
    // Sets every byte of pixel data to bval; size, depth and palette unchanged.
    void Clear(std::uint8_t bval = 0);

    // Replaces the image by a grabbed bitmap: bpp is 32 (BGRX), 24 (BGR) or 16 (RGB 5-6-5);
    // 32 and 16 bits become 24. Rows are top-down when topDown, as a screen grab delivers them.
    // Fails (false) when given no pixels.
    bool CreateFromBitmap(const std::uint8_t* pixels, std::int64_t width, std::int64_t height, std::size_t stride,
                          std::uint32_t bpp, bool topDown = true);

    // Depth conversion: widening to 4, 8 or 24 bits; reduction to 1, 4 or 8 bits on the standard
    // palette with error diffusion. Only ppal == nullptr and clrimportant == 0 are supported.
    bool IncreaseBpp(std::uint32_t nbit);
    bool DecreaseBpp(std::uint32_t nbit, bool errordiffusion, const RGBQUAD* ppal = nullptr,
                     std::uint32_t clrimportant = 0);

    // Keeps the rectangle [left, right) x [top, bottom), top-down coordinates, clamped to the image.
    // With a target the result goes there and this image stays as it is.
    bool Crop(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom, CxImage* dst = nullptr);
    // Enlarges to newx x newy with the old pixels centred and the rest in canvascolor.
    bool Expand(std::int64_t newx, std::int64_t newy, RGBQUAD canvascolor, CxImage* dst = nullptr);
    // Writes every pixel of src whose colour differs from src's transparent colour at (x + i, y + j)
    // (bottom-up coordinates); pixels falling outside this image are dropped.
    bool MixFrom(const CxImage& src, std::int64_t x, std::int64_t y);

    // Writes the image to a file as TIFF (CXIMAGE_FORMAT_TIF) or PNG (CXIMAGE_FORMAT_PNG). The
    // previous file at the path is replaced only once the new one is complete. A progress, when
    // given, hears of every row and may cancel. rgb: how a 24-bit TIFF is compressed.
    // Save first calls PrepareSave, which may change the image without changing its look (a 1-bit
    // TIFF wants its light colour first: palette and bits are swapped together); the writing
    // itself only reads the image. A caller that saves on another thread calls PrepareSave first
    // on the thread that owns the image; Save's own call then finds nothing to do.
    bool Save(const char* filename, std::uint32_t imagetype, CSaveProgress* progress = nullptr,
              TiffRgb rgb = TiffRgb::Jpeg);
    bool PrepareSave(std::uint32_t imagetype);

    // Accessors.
    bool IsValid() const { return m_bits != nullptr; }
    std::int64_t GetWidth() const { return m_width; }
    std::int64_t GetHeight() const { return m_height; }
    std::uint32_t GetBpp() const { return m_bpp; }
    std::size_t GetEffWidth() const { return m_stride; } // bytes per stored row
    std::size_t GetSize() const { return m_stride * static_cast<std::size_t>(m_height); }
    // Heap, anonymous mapping or scratch file (pixelmemory.h).
    PixelBacking GetBacking() const { return m_block.backing; }
    std::int32_t GetXDPI() const { return m_xdpi; }
    std::int32_t GetYDPI() const { return m_ydpi; }
    const char* GetLastError() const { return m_lastError.c_str(); }
    // Why the last operation failed, where a system call or a library said so: errno (0 when the
    // failure was not the system's) and the text, without the fixed text GetLastError begins with.
    int GetLastErrno() const { return m_lastErrno; }
    const char* GetLastErrorReason() const { return m_lastReason.c_str(); }

    // Raw rows: row 0 is the bottom row.
    std::uint8_t* GetBits(std::int64_t row = 0);
    const std::uint8_t* GetBits(std::int64_t row = 0) const;

    // Palette (empty for 24 bits).
    std::uint32_t GetNumColors() const { return m_numColors; }
    const RGBQUAD* GetPalette() const { return m_numColors ? m_palette : nullptr; }
    void SetPalette(const RGBQUAD* pal, std::uint32_t count);
    RGBQUAD GetPaletteColor(std::uint32_t idx) const;
    bool SetPaletteColor(std::uint32_t idx, RGBQUAD c);
    // Nearest palette index: lowest index among equal distances; remembers the last colour asked.
    std::uint8_t GetNearestIndex(RGBQUAD c) const;

    // Pixels in bottom-up coordinates; reads outside the image give 0 / black, writes are dropped.
    std::uint8_t GetPixelIndex(std::int64_t x, std::int64_t y) const;
    void SetPixelIndex(std::int64_t x, std::int64_t y, std::uint8_t i);
    RGBQUAD GetPixelColor(std::int64_t x, std::int64_t y) const;
    void SetPixelColor(std::int64_t x, std::int64_t y, RGBQUAD c);

    // Transparency: the transparent colour, black with 0 in a new image. No image has a
    // transparent palette index: MixFrom compares colours.
    std::int32_t GetTransIndex() const { return -1; }
    RGBQUAD GetTransColor() const { return m_transColor; }
    void SetTransColor(RGBQUAD c) { m_transColor = c; }

    // Largest width or height accepted by Create.
    static constexpr std::int64_t kMaxSide = 0x7FFFFFFF;

private:
    bool Allocate(std::int64_t width, std::int64_t height, std::uint32_t bpp);
    void Free();
    // Frees the pixels held and holds block as a width x height image of bpp bits, rows stride apart.
    void TakePixels(const PixelBlock& block, std::int64_t width, std::int64_t height, std::uint32_t bpp,
                    std::size_t stride);
    void CopyAttributes(const CxImage& other); // type, dpi and transparency
    // Allocates out at the given size with this image's depth, palette, transparency and dpi.
    bool AllocateSibling(CxImage& out, std::int64_t width, std::int64_t height);
    void AdoptFrom(CxImage& other); // takes other's pixels and palette, leaves other empty
    void SetError(const char* text) { SetError(text, 0, std::string()); }
    // The fixed text, followed by ": reason" when there is one.
    void SetError(const char* text, int errnum, const std::string& reason);
    void PaletteChanged(); // re-checks m_stdPaletteBpp and forgets the nearest-index memo
    bool ReduceTo(std::uint32_t nbit, bool errordiffusion, const RGBQUAD* pal, std::uint32_t count);

    PixelBlock m_block;             // where the pixels live (pixelmemory.h)
    std::uint8_t* m_bits = nullptr; // m_block.pBits
    std::int64_t m_width = 0;
    std::int64_t m_height = 0;
    std::uint32_t m_bpp = 0;
    std::size_t m_stride = 0;
    std::uint32_t m_type = 0;
    std::int32_t m_xdpi = 96;
    std::int32_t m_ydpi = 96;
    RGBQUAD m_palette[256] = {};
    std::uint32_t m_numColors = 0;
    std::uint32_t m_stdPaletteBpp = 0; // depth whose standard palette m_palette holds, else 0
    RGBQUAD m_transColor = {0, 0, 0, 0};
    mutable RGBQUAD m_memoColor = {0, 0, 0, 0};
    mutable std::int32_t m_memoIndex = -1; // -1: nothing remembered
    std::string m_lastError;
    std::string m_lastReason;
    int m_lastErrno = 0;
};
