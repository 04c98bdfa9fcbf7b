// Starting the program: the time from starting the process to its main window being on screen,
// mapped and painted, on a private Xvfb that the benchmark starts and stops itself.
//
//   bench_app [benchmark flags]
//
// Each iteration starts build/bin/tilmak, watches the root window for the map of a window
// captioned "地图 - Quorvel", then reads the screen until the window's view shows its white
// background (the first paint has reached the screen), and kills the program. The time to the
// map is reported as mapped_ms; the iteration's time is the time to the painted window.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

pid_t g_xvfb = -1;
std::string g_display;

// Starts Xvfb on a free display number; its number comes back through a pipe (-displayfd).
bool StartXvfb()
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    g_xvfb = fork();
    if (g_xvfb == 0) {
        setsid();
        close(fds[0]); // may be fd 3 itself: out of the way before the write end takes 3
        if (fds[1] != 3) {
            dup2(fds[1], 3);
            close(fds[1]);
        }
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1920x1080x24", nullptr);
        _exit(127);
    }
    close(fds[1]);
    char buf[32] = {};
    const ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    if (n <= 0)
        return false;
    g_display = ":" + std::string(buf, std::strcspn(buf, "\n"));
    return true;
}

void StopXvfb()
{
    if (g_xvfb > 0) {
        kill(g_xvfb, SIGTERM);
        waitpid(g_xvfb, nullptr, 0);
    }
}

std::string WindowName(Display* pDisplay, Window w)
{
    const Atom netName = XInternAtom(pDisplay, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(pDisplay, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(pDisplay, w, netName, 0, 256, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        name.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return name;
}

// The top-level window a mapped window belongs to is the window itself here (no window manager).
void BM_StartToShownWindow(benchmark::State& state)
{
    Display* pDisplay = XOpenDisplay(g_display.c_str());
    if (!pDisplay) {
        state.SkipWithError("cannot open the benchmark's display");
        return;
    }
    const Window root = DefaultRootWindow(pDisplay);
    XSelectInput(pDisplay, root, SubstructureNotifyMask);
    XSync(pDisplay, True);
    setenv("DISPLAY", g_display.c_str(), 1);
    unsetenv("QT_QPA_PLATFORM");
    double mappedTotal = 0;

    for (auto _ : state) {
        const auto start = Clock::now();
        pid_t pid = -1;
        char* argv[] = {const_cast<char*>(TILMAK_EXECUTABLE), nullptr};
        if (posix_spawn(&pid, TILMAK_EXECUTABLE, nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start the program");
            break;
        }
        Window shown = None;
        double mappedMs = 0;
        // The map of the main window.
        while (shown == None) {
            XEvent event;
            XNextEvent(pDisplay, &event);
            if (event.type == MapNotify && WindowName(pDisplay, event.xmap.window) == "地图 - Quorvel") {
                shown = event.xmap.window;
                mappedMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            }
        }
        // Its first paint: the view's background, white, in the middle of the window.
        XWindowAttributes attrs;
        XGetWindowAttributes(pDisplay, shown, &attrs);
        for (;;) {
            XImage* pImage = XGetImage(pDisplay, shown, attrs.width / 2, attrs.height / 2, 1, 1, AllPlanes, ZPixmap);
            const unsigned long pixel = pImage ? XGetPixel(pImage, 0, 0) : 0;
            if (pImage)
                XDestroyImage(pImage);
            if ((pixel & 0xFFFFFF) == 0xFFFFFF)
                break;
            usleep(200);
        }
        const double shownSec = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(shownSec);
        mappedTotal += mappedMs;

        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        // Let the server forget the window before the next start.
        XSync(pDisplay, True);
        usleep(50000);
        XSync(pDisplay, True);
    }
    state.counters["mapped_ms"] = state.iterations() ? mappedTotal / double(state.iterations()) : 0;
    XCloseDisplay(pDisplay);
}
BENCHMARK(BM_StartToShownWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    if (!StartXvfb()) {
        std::fprintf(stderr, "bench_app: could not start Xvfb\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StopXvfb();
    return 0;
}
