// One 1920 x 1080 grab of the screen (or the whole screen when it is smaller): our grab through
// MIT-SHM, a bare XShmGetImage into a segment attached once (the floor any shared-memory grab
// stands on), and our XGetImage fallback. The screen is covered with a window of varied pixels
// first. Needs DISPLAY; bench/platform/run-x11grab starts a private Xvfb for it.
#include <benchmark/benchmark.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include "platform/x11/x11connection.h"
#include "platform/x11/x11screen.h"

namespace {

CRect g_rect;

// A window over the whole screen whose background is a varied picture, so the grabs copy real
// pixels rather than a flat colour.
void CoverScreen(Display* d)
{
    const int screen = DefaultScreen(d);
    const unsigned w = static_cast<unsigned>(DisplayWidth(d, screen)),
                   h = static_cast<unsigned>(DisplayHeight(d, screen));
    XImage* image = XCreateImage(d, DefaultVisual(d, screen), static_cast<unsigned>(DefaultDepth(d, screen)), ZPixmap,
                                 0, nullptr, w, h, 32, 0);
    image->data = static_cast<char*>(std::calloc(static_cast<std::size_t>(image->bytes_per_line) * h, 1));
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            XPutPixel(image, static_cast<int>(x), static_cast<int>(y), (x * 7919u + y * 104729u) ^ (x * y));
    Pixmap pixmap = XCreatePixmap(d, DefaultRootWindow(d), w, h, static_cast<unsigned>(DefaultDepth(d, screen)));
    GC gc = XCreateGC(d, pixmap, 0, nullptr);
    XPutImage(d, pixmap, gc, image, 0, 0, 0, 0, w, h);
    XFreeGC(d, gc);
    XDestroyImage(image);
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixmap = pixmap;
    Window win = XCreateWindow(d, DefaultRootWindow(d), 0, 0, w, h, 0, DefaultDepth(d, screen), InputOutput,
                               DefaultVisual(d, screen), CWOverrideRedirect | CWBackPixmap, &a);
    XMapRaised(d, win);
    XSync(d, False);
}

void BM_OurGrab(benchmark::State& state)
{
    X11Diagnosis diag;
    auto connection = CX11Connection::Open(false, &diag);
    const auto method = state.range(0) ? CX11Screen::Method::Auto : CX11Screen::Method::GetImage;
    CX11Screen screen(connection, method);
    for (auto _ : state) {
        auto bitmap = screen.Grab(g_rect);
        if (!bitmap) {
            state.SkipWithError("grab failed");
            break;
        }
        benchmark::DoNotOptimize(bitmap->GetBits());
    }
    state.SetLabel(method == CX11Screen::Method::Auto ? (screen.IsUsingShm() ? "MIT-SHM" : "no MIT-SHM") : "XGetImage");
    state.SetBytesProcessed(state.iterations() * g_rect.Width() * g_rect.Height() * 4);
}
BENCHMARK(BM_OurGrab)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareXShmGetImage(benchmark::State& state)
{
    Display* d = XOpenDisplay(nullptr);
    const int screen = DefaultScreen(d);
    XShmSegmentInfo info{};
    XImage* image =
        XShmCreateImage(d, DefaultVisual(d, screen), static_cast<unsigned>(DefaultDepth(d, screen)), ZPixmap, nullptr,
                        &info, static_cast<unsigned>(g_rect.Width()), static_cast<unsigned>(g_rect.Height()));
    info.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * image->height, IPC_CREAT | 0600);
    info.shmaddr = image->data = static_cast<char*>(shmat(info.shmid, nullptr, 0));
    info.readOnly = False;
    XShmAttach(d, &info);
    XSync(d, False);
    shmctl(info.shmid, IPC_RMID, nullptr);
    for (auto _ : state) {
        if (!XShmGetImage(d, DefaultRootWindow(d), image, g_rect.left, g_rect.top, AllPlanes)) {
            state.SkipWithError("XShmGetImage failed");
            break;
        }
        benchmark::DoNotOptimize(image->data);
    }
    state.SetBytesProcessed(state.iterations() * g_rect.Width() * g_rect.Height() * 4);
    XShmDetach(d, &info);
    XDestroyImage(image);
    shmdt(info.shmaddr);
    XCloseDisplay(d);
}
BENCHMARK(BM_BareXShmGetImage)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    X11Diagnosis diag;
    auto connection = CX11Connection::Open(false, &diag);
    if (!connection) {
        std::fprintf(stderr, "%s\n", GetX11ProblemText(diag).c_str());
        return 1;
    }
    Display* d = connection->GetDisplay();
    const int screen = DefaultScreen(d);
    g_rect = CRect(0, 0, std::min(1920, DisplayWidth(d, screen)), std::min(1080, DisplayHeight(d, screen)));
    CoverScreen(d);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
