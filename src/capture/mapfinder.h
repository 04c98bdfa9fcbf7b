// CMapFinder: brings the map back to the place the walk needs when a drag put it somewhere else
// (a map that glided on after the release, one that jumped). It works on grabs alone: where the
// map stands is known from the overlap with a grab whose place is known (the last tile, or the
// grab after the finder's own last drag, each link measured exactly), and it asks for drags
// toward the place the walk needs until the map stands there.
//
// Where no overlap remains, it drags back against the step that lost the map, looking for the
// last tile's picture; when that fails, it drags toward the map's top-left corner until two grabs
// after a drag are equal (the map stopped at its corner, the walk's origin) and walks back from
// there, link by link. Only a map that cannot be found that way is given up on.
//
// Drags of a map that glides move it further than the pointer went: the finder learns, along
// each axis, how far the map moves for a pixel of the pointer's travel, and keeps each drag short
// enough that the grab after it still overlaps the one before.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "capture/dragdirection.h"
#include "platform/screen.h"

// A place of the map in map pixels: the top-left corner of what the region shows.
struct MapPlace {
    std::int64_t x = 0;
    std::int64_t y = 0;
    bool operator==(const MapPlace&) const = default;
};

// What the finder is asked to do.
struct FinderGoal {
    MapPlace target;                               // where the walk needs the map
    const CScreenBitmap* previous = nullptr;       // the last tile's grab, kept alive by the caller; may be null
    MapPlace previousAt;                           // its place
    DragDirection direction = DragDirection::None; // the step that lost the map
    std::int64_t regionWidth = 0;
    std::int64_t regionHeight = 0;
    std::int64_t marginX = 0;
    std::int64_t marginY = 0;
};

// What to do next.
struct FinderAction {
    enum class Kind {
        Drag,    // drag the pointer by (travelX, travelY) inside the region, then offer the next grab
        Arrived, // the map stands at the target (known through the chain of checked grabs)
        GiveUp,  // the map cannot be found again
    };
    Kind kind = Kind::GiveUp;
    std::int64_t travelX = 0; // the pointer's travel: the map shows what lies the other way
    std::int64_t travelY = 0;
};

// Drags toward the place the walk needs, after the map was found, before giving up.
inline constexpr int kMaxFinderCorrections = 16;
// Drags back against the lost step, looking for the last tile's picture.
inline constexpr int kMaxFinderBackDrags = 3;
// Times the finder goes to the map's corner before it gives up.
inline constexpr int kMaxFinderCornerVisits = 2;

class CMapFinder {
public:
    bool IsFinding() const { return m_bFinding; }
    void Reset();
    // Begins finding: `goal` says where the map should be. With `fromCorner` the map's place is
    // taken as unknown from the start and the search goes to the corner at once.
    void Begin(const FinderGoal& goal, bool fromCorner = false);
    // The grab after a drag (or the one that began the search); `at`: where the caller found it
    // against the last tile, when it did. The grab is kept as the next link where its place is known.
    FinderAction Next(std::shared_ptr<const CScreenBitmap> grab, std::optional<MapPlace> at);

    // How often the finder went to the map's corner, and the drags it made, since Begin.
    int GetCornerVisits() const { return m_nCornerVisits; }
    int GetDrags() const { return m_nDrags; }
    // Where the last grab was found.
    std::optional<MapPlace> GetLastPlace() const { return m_place; }

private:
    enum class Phase { Toward, Back, Corner };
    FinderAction Drag(double moveX, double moveY);
    FinderAction ToCorner();
    void Learn(const MapPlace& at);

    bool m_bFinding = false;
    FinderGoal m_goal;
    Phase m_phase = Phase::Toward;
    std::shared_ptr<const CScreenBitmap> m_link; // the last grab whose place is known
    MapPlace m_linkAt;
    std::shared_ptr<const CScreenBitmap> m_last; // the last grab, known or not
    std::optional<MapPlace> m_place;
    bool m_bDragged = false;    // a drag was made since m_last's predecessor
    std::int64_t m_travelX = 0; // the last drag's travel
    std::int64_t m_travelY = 0;
    double m_gainX = 1.0; // map pixels moved per pixel of the pointer's travel
    double m_gainY = 1.0;
    bool m_bGainKnownX = false;
    bool m_bGainKnownY = false;
    int m_nCorrections = 0;
    int m_nBackDrags = 0;
    int m_nCornerDrags = 0;
    int m_nCornerVisits = 0;
    int m_nDrags = 0;
};
