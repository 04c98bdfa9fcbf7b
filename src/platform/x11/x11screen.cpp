#include "platform/x11/x11screen.h"

#include <algorithm>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include "platform/x11/x11connection.h"
#include "platform/x11/x11errortrap.h"
#include "platform/x11/x11pixelformat.h"

// One shared-memory segment with the image that describes it to the server. It keeps the
// connection open, so a bitmap over it stays valid even when the screen object has gone.
struct CX11Screen::Segment {
    std::shared_ptr<CX11Connection> connection;
    XShmSegmentInfo info{};
    XImage* image = nullptr;
    bool bAttached = false;

    ~Segment()
    {
        Display* pDisplay = connection->GetDisplay();
        if (bAttached) {
            XShmDetach(pDisplay, &info);
            XFlush(pDisplay);
        }
        if (image)
            XDestroyImage(image); // the image only; the pixels are the segment's
        if (info.shmaddr && info.shmaddr != reinterpret_cast<char*>(-1))
            shmdt(info.shmaddr);
    }
};

namespace {

int BitsPerPixelOfDepth(Display* pDisplay, int depth)
{
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(pDisplay, &count);
    int bpp = 0;
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == depth)
            bpp = formats[i].bits_per_pixel;
    if (formats)
        XFree(formats);
    return bpp;
}

} // namespace

CX11Screen::CX11Screen(std::shared_ptr<CX11Connection> connection, Method method) : m_connection(std::move(connection))
{
    Display* pDisplay = m_connection->GetDisplay();
    const int screen = m_connection->GetScreenNumber();
    const Visual* pVisual = DefaultVisual(pDisplay, screen);

    m_bIndexed = pVisual->c_class != TrueColor && pVisual->c_class != DirectColor;
    if (m_bIndexed) {
        UpdateColormap();
    } else {
        X11PixelLayout layout;
        layout.bitsPerPixel = BitsPerPixelOfDepth(pDisplay, DefaultDepth(pDisplay, screen));
        layout.bMsbFirst = ImageByteOrder(pDisplay) == MSBFirst;
        layout.redMask = static_cast<std::uint32_t>(pVisual->red_mask);
        layout.greenMask = static_cast<std::uint32_t>(pVisual->green_mask);
        layout.blueMask = static_cast<std::uint32_t>(pVisual->blue_mask);
        m_converter = std::make_unique<CX11PixelConverter>(layout);
    }
    m_bUseShm = method == Method::Auto && m_connection->HasShm();
}

CX11Screen::~CX11Screen() = default;

bool CX11Screen::IsLayoutSupported() const
{
    return m_converter->IsSupported();
}

ScreenSize CX11Screen::GetScreenSize() const
{
    int width = 0, height = 0;
    m_connection->GetRootSize(width, height);
    return {width, height};
}

std::unique_ptr<CScreenBitmap> CX11Screen::Grab(const CRect& rc)
{
    const CRect clipped = ClipGrabRect(rc, GetScreenSize());
    if (clipped.IsRectEmpty())
        return nullptr;
    if (m_bIndexed)
        UpdateColormap();
    if (!m_converter->IsSupported())
        return nullptr;
    if (m_bUseShm)
        if (auto bitmap = GrabShm(clipped))
            return bitmap;
    return GrabGetImage(clipped);
}

void CX11Screen::UpdateColormap()
{
    // Programs allocate and change colours in an indexed colour map at any time, so its colours
    // are read again for every grab (one round trip for at most 256 entries).
    Display* pDisplay = m_connection->GetDisplay();
    const int screen = m_connection->GetScreenNumber();
    const int depth = DefaultDepth(pDisplay, screen);
    X11PixelLayout layout;
    layout.bitsPerPixel = BitsPerPixelOfDepth(pDisplay, depth);
    layout.bMsbFirst = ImageByteOrder(pDisplay) == MSBFirst;
    if (depth > 16 || layout.bitsPerPixel > 16) {
        layout.bitsPerPixel = 0; // no colour map that deep: unsupported
        m_converter = std::make_unique<CX11PixelConverter>(layout);
        return;
    }
    std::vector<XColor> colours(std::size_t(1) << depth);
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i].pixel = i;
    XQueryColors(pDisplay, DefaultColormap(pDisplay, screen), colours.data(), static_cast<int>(colours.size()));
    // Pixel values beyond the depth cannot occur; they keep black.
    layout.colormap.assign(std::size_t(1) << layout.bitsPerPixel, 0);
    for (std::size_t i = 0; i < colours.size(); ++i)
        layout.colormap[i] = std::uint32_t(colours[i].red >> 8) << 16 | std::uint32_t(colours[i].green >> 8) << 8 |
                             std::uint32_t(colours[i].blue >> 8);
    m_converter = std::make_unique<CX11PixelConverter>(layout);
}

std::shared_ptr<CX11Screen::Segment> CX11Screen::AcquireSegment(int width, int height)
{
    // A kept segment serves again when it has the size and no bitmap still holds it.
    const auto free = [](const std::shared_ptr<Segment>& s) { return s.use_count() == 1; };
    for (const std::shared_ptr<Segment>& s : m_segments)
        if (free(s) && s->image->width == width && s->image->height == height)
            return s;
    // Room for the new one: segments of another size go first, then the oldest free ones; one a
    // bitmap still holds lives on with it.
    std::erase_if(m_segments, [&](const std::shared_ptr<Segment>& s) {
        return s->image->width != width || s->image->height != height;
    });
    while (m_segments.size() >= kKeptSegments) {
        const auto it = std::find_if(m_segments.begin(), m_segments.end(), free);
        m_segments.erase(it != m_segments.end() ? it : m_segments.begin());
    }

    Display* pDisplay = m_connection->GetDisplay();
    const int screen = m_connection->GetScreenNumber();
    auto segment = std::make_shared<Segment>();
    segment->connection = m_connection;
    segment->image = XShmCreateImage(pDisplay, DefaultVisual(pDisplay, screen),
                                     static_cast<unsigned>(DefaultDepth(pDisplay, screen)), ZPixmap, nullptr,
                                     &segment->info, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!segment->image)
        return nullptr;
    const std::size_t bytes =
        static_cast<std::size_t>(segment->image->bytes_per_line) * static_cast<std::size_t>(segment->image->height);
    segment->info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment->info.shmid < 0)
        return nullptr; // no segment of that size now; this grab goes through XGetImage
    segment->info.shmaddr = static_cast<char*>(shmat(segment->info.shmid, nullptr, 0));
    if (segment->info.shmaddr == reinterpret_cast<char*>(-1)) {
        shmctl(segment->info.shmid, IPC_RMID, nullptr);
        return nullptr;
    }
    segment->image->data = segment->info.shmaddr;
    segment->info.readOnly = False;

    CX11ErrorTrap trap(pDisplay);
    XShmAttach(pDisplay, &segment->info);
    const bool bAttached = trap.Sync();
    // Marked for removal at once: the system frees it when both sides have let go, even if the
    // program ends abruptly.
    shmctl(segment->info.shmid, IPC_RMID, nullptr);
    if (!bAttached) {
        // The server cannot reach our memory (another machine or namespace): it never will.
        m_bUseShm = false;
        return nullptr;
    }
    segment->bAttached = true;
    m_segments.push_back(segment);
    return segment;
}

std::unique_ptr<CScreenBitmap> CX11Screen::GrabShm(const CRect& rc)
{
    const int width = static_cast<int>(rc.Width()), height = static_cast<int>(rc.Height());
    std::shared_ptr<Segment> segment = AcquireSegment(width, height);
    if (!segment)
        return nullptr;

    Display* pDisplay = m_connection->GetDisplay();
    CX11ErrorTrap trap(pDisplay);
    // A round trip: when it returns, the pixels are in the segment and any error has arrived.
    const Status ok = XShmGetImage(pDisplay, m_connection->GetRootWindow(), segment->image, rc.left, rc.top, AllPlanes);
    if (!ok || trap.GetErrorCode() != 0)
        return nullptr;

    XImage* image = segment->image;
    if (m_converter->IsBgrx()) {
        const auto* bits = reinterpret_cast<const std::uint8_t*>(image->data);
        return std::make_unique<CScreenBitmap>(width, height, static_cast<std::size_t>(image->bytes_per_line), bits,
                                               std::move(segment));
    }
    return Convert(reinterpret_cast<const unsigned char*>(image->data), static_cast<std::size_t>(image->bytes_per_line),
                   width, height);
}

std::unique_ptr<CScreenBitmap> CX11Screen::GrabGetImage(const CRect& rc)
{
    const int width = static_cast<int>(rc.Width()), height = static_cast<int>(rc.Height());
    Display* pDisplay = m_connection->GetDisplay();
    CX11ErrorTrap trap(pDisplay);
    XImage* raw = XGetImage(pDisplay, m_connection->GetRootWindow(), rc.left, rc.top, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!raw)
        return nullptr;
    std::shared_ptr<XImage> image(raw, [](XImage* p) { XDestroyImage(p); });
    if (trap.GetErrorCode() != 0)
        return nullptr;
    if (m_converter->IsBgrx() && image->bits_per_pixel == 32) {
        const auto* bits = reinterpret_cast<const std::uint8_t*>(image->data);
        const std::size_t stride = static_cast<std::size_t>(image->bytes_per_line);
        return std::make_unique<CScreenBitmap>(width, height, stride, bits, std::move(image));
    }
    return Convert(reinterpret_cast<const unsigned char*>(image->data), static_cast<std::size_t>(image->bytes_per_line),
                   width, height);
}

std::unique_ptr<CScreenBitmap> CX11Screen::Convert(const unsigned char* data, std::size_t bytesPerLine, int width,
                                                   int height) const
{
    std::unique_ptr<CScreenBitmap> bitmap = CScreenBitmap::Allocate(width, height);
    if (!bitmap)
        return nullptr;
    for (int y = 0; y < height; ++y)
        m_converter->ConvertRow(data + static_cast<std::size_t>(y) * bytesPerLine, bitmap->GetRow(y), width);
    return bitmap;
}
