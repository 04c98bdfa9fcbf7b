// How long a drag's release must be held for a web map that glides on after a quick drag to see no
// speed at the release, measured against the libraries themselves as Debian ships them, in
// Chromium on the X server in DISPLAY (run-releasehold starts a private Xvfb):
//   leaflet     Leaflet (libjs-leaflet), inertia on as it ships, tiles 150-700 ms late (the page's
//               work on them falls among the drags' events): tests/platform/x11/latemap
//   openlayers  OpenLayers 2 (libjs-openlayers), kinetic dragging on as it ships: .../olmap.html
// For each hold, quick drags of 960 px, alternately left and right, in the two ways a capture drags:
//   quick   the press with a 10 ms pause on either side, one move to the release point, the release
//           (how a capture's first drags go)
//   picked  the press with 10 or 25 ms pauses, a first move of 12 px toward the release point (a
//           web map picks itself up on it), the move to the release point, each move followed by
//           the press pause (how a capture drags a map that missed such drags)
//   fling   the first move, then the rest of the way in eight moves 5 ms apart, as a hand flings
// and then the hold and the release. Once the page says its move ended and the map has stood still
// a while, the title says where the map is: a drag is exact, short (the map moved less: the drag or
// its last move was missed) or glided (the map moved further than the pointer dragged it). Also
// the time each drag took, the hold included.
//
//   bench_releasehold [leaflet|openlayers ...] [--holds=0,25,50,...] [--drags=N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "browsertesting.h"
#include "platform/x11/x11connection.h"
#include "platform/x11/x11pointer.h"
#include "platform/x11/x11screen.h"

namespace {

constexpr int kTravel = 960; // the map's planned move: a step of a 1,200-pixel region
constexpr int kPickup = 12;  // the first move a web map takes to pick itself up

struct Style {
    const char* name;
    std::chrono::milliseconds pressPause;
    bool picked; // a first move, and a pause after each move
    bool fling;  // the rest of the way in eight moves 5 ms apart, no pause after them
};
constexpr Style kStyles[] = {{"quick", std::chrono::milliseconds(10), false, false},
                             {"picked10", std::chrono::milliseconds(10), true, false},
                             {"picked25", std::chrono::milliseconds(25), true, false},
                             {"fling", std::chrono::milliseconds(10), true, true}};

struct Library {
    const char* name;
    std::string url;
    const char* windowName; // the title's start, to find the window by
    bool followsFromPress;  // the map follows the pointer from the press, not from the first move
};

struct DragResult {
    bool ended = false;     // the page said where the map went
    bool still = true;      // ... and it had stopped (a long glide may still be on its way)
    std::int64_t glide = 0; // pixels the map moved beyond the drag, along it
    double ms = 0;          // the drag's calls, hold included
};

class CPage {
public:
    CPage(Display* d, unsigned long id) : m_d(d), m_id(id) {}
    std::optional<x11test::PageState> State() const { return x11test::ParsePageTitle(x11test::WindowTitle(m_d, m_id)); }
    // Once a move has ended after `moves` and the map then stood still for `still`; or, as a drag
    // the page missed ends no move, once it has stood still that long after a while. A glide can
    // go on for many seconds: after `limit` the map's place then, with bStill false.
    std::optional<x11test::PageState> WaitForRest(int moves, std::chrono::milliseconds still, bool* bStill = nullptr,
                                                  std::chrono::milliseconds limit = std::chrono::seconds(10)) const
    {
        std::optional<x11test::PageState> last;
        const auto begin = std::chrono::steady_clock::now();
        auto since = begin;
        const auto giveUp = since + limit;
        if (bStill)
            *bStill = true;
        while (std::chrono::steady_clock::now() < giveUp) {
            const auto s = State();
            const auto now = std::chrono::steady_clock::now();
            if (s && (!last || s->x != last->x || s->y != last->y || s->moves != last->moves)) {
                last = s;
                since = now;
            }
            if (last && (last->moves > moves || now - begin > std::chrono::milliseconds(1500)) && now - since >= still)
                return last;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (bStill)
            *bStill = false;
        return bStill ? last : std::nullopt;
    }

private:
    Display* m_d;
    unsigned long m_id;
};

DragResult Drag(IPointer& pointer, const CPage& page, const CRect& map, const Style& style, bool toLeft,
                std::chrono::milliseconds hold)
{
    DragResult r;
    bool bStill = true;
    auto before = page.WaitForRest(-1, std::chrono::milliseconds(300), &bStill, std::chrono::seconds(2));
    if (!bStill) {
        // A glide on its way: a press and a short move stop it, as a hand on the map does.
        const int cx = static_cast<int>(map.left + map.Width() / 2), cy = static_cast<int>(map.top + map.Height() / 2);
        pointer.SetReleaseHold(std::chrono::milliseconds(300));
        pointer.MoveTo(cx, cy);
        pointer.LeftButtonDown();
        pointer.MoveTo(cx + 5, cy);
        pointer.LeftButtonUp();
        pointer.MoveTo(0, 0);
        pointer.Flush();
        before = page.WaitForRest(-1, std::chrono::milliseconds(300));
    }
    if (!before)
        return r;
    const int margin = static_cast<int>(map.Width() / 10), y = static_cast<int>((map.top + map.bottom) / 2);
    const int release = toLeft ? static_cast<int>(map.left) + margin : static_cast<int>(map.right) - margin;
    const int dir = toLeft ? -1 : 1;
    const int press = release - dir * (kTravel + (style.picked ? kPickup : 0));
    const auto start = std::chrono::steady_clock::now();
    pointer.SetPressPause(style.pressPause);
    pointer.SetMovePause(style.picked && !style.fling);
    pointer.SetReleaseHold(hold);
    pointer.MoveTo(press, y);
    pointer.LeftButtonDown();
    if (style.picked)
        pointer.MoveTo(press + dir * kPickup, y);
    for (int i = 1; style.fling && i < 8; ++i) {
        pointer.MoveTo(press + dir * (kPickup + kTravel * i / 8), y);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pointer.MoveTo(release, y);
    pointer.LeftButtonUp();
    pointer.MoveTo(0, 0);
    pointer.Flush();
    r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const auto after =
        page.WaitForRest(before->moves, std::chrono::milliseconds(400), &r.still, std::chrono::seconds(4));
    if (!after)
        return r;
    r.ended = true;
    // Dragging the pointer left shows the map further right: the map's position grows.
    r.glide = (after->x - before->x) * -dir - kTravel;
    return r;
}

bool Measure(const Library& lib, const std::vector<int>& holds, int drags)
{
    X11Diagnosis diag;
    auto connection = CX11Connection::Open(true, &diag);
    if (!connection) {
        std::fprintf(stderr, "bench_releasehold: no X server: %s\n", GetX11ProblemText(diag).c_str());
        return false;
    }
    CX11Screen screen(connection);
    CX11Pointer pointer(connection);
    const ScreenSize size = screen.GetScreenSize();
    x11test::Chromium chromium(lib.url, size.cx, size.cy);
    std::optional<CRect> map;
    if (!x11test::WaitFor([&] { return (map = x11test::FindLateMap(screen)).has_value(); }, std::chrono::seconds(60))) {
        std::printf("%s: chromium does not show the page\n", lib.name);
        return false;
    }
    const unsigned long id = x11test::WaitForWindow(std::string("^") + lib.windowName, std::chrono::seconds(30));
    x11test::Client client;
    const CPage page(client.d, id);
    if (!id || !page.WaitForRest(-1, std::chrono::milliseconds(500))) {
        std::printf("%s: the page says nothing of its map\n", lib.name);
        return false;
    }
    std::printf("%s: %d drags of %d px for each way and hold\n", lib.name, drags, kTravel);
    std::printf("  way       hold ms  exact  short  glided  largest glide px  drag ms (median)\n"
                "  (a glide still on its way after 4 s counts as glided, with the distance it had gone then)\n");
    bool ok = true;
    bool toLeft = true;
    for (const Style& style : kStyles)
        for (int hold : holds) {
            std::vector<double> times;
            int exact = 0, shortOf = 0, glided = 0, lost = 0;
            std::int64_t largest = 0;
            for (int i = 0; i < drags; ++i, toLeft = !toLeft) {
                const DragResult r = Drag(pointer, page, *map, style, toLeft, std::chrono::milliseconds(hold));
                if (!r.ended) {
                    ++lost;
                    continue;
                }
                // OpenLayers follows the pointer from the press: it moves the first move further.
                const std::int64_t beyond = r.glide - (lib.followsFromPress && style.picked ? kPickup : 0);
                exact += beyond == 0;
                shortOf += beyond < 0 && r.still;
                glided += beyond > 0 || !r.still;
                largest = std::max(largest, beyond);
                times.push_back(r.ms);
            }
            std::sort(times.begin(), times.end());
            std::printf("  %-8s  %7d  %5d  %5d  %6d  %16lld  %7.1f%s\n", style.name, hold, exact, shortOf, glided,
                        static_cast<long long>(largest), times.empty() ? 0.0 : times[times.size() / 2],
                        lost ? ("  (" + std::to_string(lost) + " without an end seen)").c_str() : "");
            std::fflush(stdout);
        }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> holds = {0, 25, 50, 75, 100, 150, 200, 250, 300};
    int drags = 10;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--holds=", 8) == 0) {
            holds.clear();
            for (const char* p = argv[i] + 8; *p;) {
                char* end = nullptr;
                holds.push_back(static_cast<int>(std::strtol(p, &end, 10)));
                p = *end == ',' ? end + 1 : end;
                if (end == p && *p)
                    break;
            }
        } else if (std::strncmp(argv[i], "--drags=", 8) == 0) {
            drags = std::atoi(argv[i] + 8);
        } else {
            names.emplace_back(argv[i]);
        }
    }
    const Library libraries[] = {
        {"leaflet", std::string("file://") + TILMAK_LATEMAP_DIR + "/latemap.html?inertia=1&late=150-700", "latemap",
         false},
        {"openlayers", std::string("file://") + TILMAK_LATEMAP_DIR + "/olmap.html", "olmap", true},
    };
    bool ok = true;
    for (const Library& lib : libraries)
        if (names.empty() || std::find(names.begin(), names.end(), lib.name) != names.end())
            ok = Measure(lib, holds, drags) && ok;
    return ok ? 0 : 1;
}
