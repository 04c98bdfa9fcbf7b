// The glide of a simulated map after a drag: many web maps pan on after a quick drag is released
// ("kinetic panning"), by a distance that grows with the pointer's speed just before the release,
// slowing down until they stop a few hundred milliseconds later.
//
// The law is that of OpenLayers' default kinetic panning: the speed is the pointer's travel over
// the last 100 ms before the release, divided by 100 ms; above 0.05 pixels per millisecond the map
// glides on in the pointer's direction by 200 ms times the speed less that least speed, over
// 500 ms, easing out (cubic). A drag made at one instant of 640 pixels glides on 1,270 pixels. A
// pointer that holds still for 100 ms before the release has no speed, so the map does not glide.
// (Leaflet's inertia is of the same kind: it takes the last 50 ms, and its distance grows with the
// square of the speed.)
//
// Speed comes from the times the pointer's moves arrive, on the clock the simulated desktop is
// given: a hold before the release shows as time passing between the last move and the release,
// whichever way it is made.
#pragma once

#include <cstdint>
#include <vector>

struct GlideLaw {
    // The window before the release the pointer's speed is measured over.
    unsigned windowMs = 100;
    // No glide at or below this speed, in pixels per millisecond.
    double leastSpeed = 0.05;
    // The glide's length for each pixel per millisecond of speed above the least.
    double lengthPerSpeed = 200.0;
    // How long a glide lasts.
    unsigned durationMs = 500;
    // Times the law's length: above 1 for a map that glides further than the libraries do.
    double scale = 1.0;
    // Above 0: every drag glides on by this many pixels in the direction from its press to its
    // release, whatever the pointer's speed, a held release included: the worst case a capture
    // can meet.
    std::int64_t everyDrag = 0;
};

// The pointer's moves during one drag, and the glide they give at the release.
class CGlideTracker {
public:
    struct Vector {
        double x = 0;
        double y = 0;
        bool IsZero() const { return x == 0 && y == 0; }
    };

    void Press(std::uint64_t nowMs, int x, int y);
    void Move(std::uint64_t nowMs, int x, int y);
    // The glide of a release at nowMs, in pixels the way the pointer went.
    Vector Release(const GlideLaw& law, std::uint64_t nowMs) const;

    // How far along a glide is after `elapsedMs`, from 0 to 1.
    static double Progress(const GlideLaw& law, std::uint64_t elapsedMs);

private:
    struct Sample {
        std::uint64_t t;
        int x;
        int y;
    };
    std::vector<Sample> m_samples; // the press first
};
