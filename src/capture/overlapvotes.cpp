// Shifts by exact votes: short runs of pixels taken from `after` on a grid are looked up in
// `before` by their hash; each run found votes for the shift that puts it there. `before` is
// looked at every kStrideX-th pixel of every kStrideY-th row only, and each grid point gives the
// runs starting at the kStrideX x kStrideY pixels from it, so that whatever the shift, one of them
// lands on a position looked at.
// On a picture shown exactly, every run the two grabs share votes for the true shift, while a
// chance match votes once for a shift of its own, so the true shift stands out whatever the map
// looks like, as long as its runs are not all alike: detail and smooth gradients alike.
#include <algorithm>
#include <unordered_map>

#include "capture/overlapsearch.h"

namespace overlap {
namespace {

// Pixels in a run, along a row.
constexpr std::int64_t kRun = 8;
// Runs are taken every this many pixels, at most, along each axis...
constexpr std::int64_t kKeySpacing = 32;
// ... and no fewer than this many along the shorter side.
constexpr std::int64_t kKeysAcross = 32;
// The positions of `before` looked at.
constexpr std::int64_t kStrideX = 4;
constexpr std::int64_t kStrideY = 2;
// A run found more often than this is a pattern that repeats (a grid, a hatching): its votes
// would only bury the others.
constexpr int kMostFinds = 64;
// The hash's multiplier: odd, its bits well mixed.
constexpr std::uint64_t kBase = 0x9E3779B97F4A7C15ull;

struct Key {
    std::uint64_t hash;
    std::int64_t u, v; // where the run starts in `after`
    int finds = 0;
};

// The hash of the run at row[0 .. kRun), colour bytes only; never 0, which marks an empty slot.
std::uint64_t RunHash(const std::uint32_t* row)
{
    std::uint64_t h = 0;
    for (std::int64_t i = 0; i < kRun; ++i)
        h = h * kBase + (row[i] & kColourMask);
    // The last pixels reach only the low bits so far; the table looks at the high ones.
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return h | 1;
}

// A run of one colour (open sea, a blank margin) says nothing about where it is.
bool Featureless(const std::uint32_t* row)
{
    for (std::int64_t i = 1; i < kRun; ++i)
        if (((row[i] ^ row[0]) & kColourMask) != 0)
            return false;
    return true;
}

// Keys by hash: open addressing over a power-of-two table, each slot the first key of a chain;
// before it a bit per hash's top bits, small enough to stay in the processor's nearest cache, as
// nearly every position looked up is no key at all.
class KeyTable {
public:
    explicit KeyTable(const std::vector<Key>& keys) : m_next(keys.size(), -1), m_filter(kFilterBits / 64, 0)
    {
        for (const Key& k : keys)
            m_filter[FilterBit(k.hash) / 64] |= std::uint64_t(1) << (FilterBit(k.hash) % 64);
        std::size_t size = 16;
        while (size < keys.size() * 4)
            size *= 2;
        m_mask = size - 1;
        m_slots.assign(size, Slot{0, -1});
        for (std::size_t i = 0; i < keys.size(); ++i) {
            std::size_t s = Home(keys[i].hash);
            while (m_slots[s].hash != 0 && m_slots[s].hash != keys[i].hash)
                s = (s + 1) & m_mask;
            if (m_slots[s].hash == 0)
                m_slots[s] = Slot{keys[i].hash, static_cast<std::ptrdiff_t>(i)};
            else {
                m_next[i] = m_slots[s].first;
                m_slots[s].first = static_cast<std::ptrdiff_t>(i);
            }
        }
    }

    // The first key with this hash, -1 for none; Next(i) the one after key i.
    std::ptrdiff_t Find(std::uint64_t hash) const
    {
        if (!(m_filter[FilterBit(hash) / 64] >> (FilterBit(hash) % 64) & 1))
            return -1;
        for (std::size_t s = Home(hash);; s = (s + 1) & m_mask) {
            if (m_slots[s].hash == hash)
                return m_slots[s].first;
            if (m_slots[s].hash == 0)
                return -1;
        }
    }
    std::ptrdiff_t Next(std::ptrdiff_t i) const { return m_next[static_cast<std::size_t>(i)]; }

private:
    struct Slot {
        std::uint64_t hash;
        std::ptrdiff_t first;
    };
    static constexpr std::size_t kFilterBits = std::size_t(1) << 18;
    static std::size_t FilterBit(std::uint64_t hash) { return static_cast<std::size_t>(hash >> 46); }
    std::size_t Home(std::uint64_t hash) const { return static_cast<std::size_t>(hash >> 20) & m_mask; }

    std::vector<std::ptrdiff_t> m_next;
    std::vector<std::uint64_t> m_filter;
    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
};

} // namespace

std::vector<Shift> ExactVoteShifts(const Grab& before, const Grab& after, const Window& win, std::size_t keep)
{
    if (after.w < kRun || after.h < 1 || win.xlo > win.xhi || win.ylo > win.yhi)
        return {};
    const std::int64_t spacing = std::clamp<std::int64_t>(std::min(after.w, after.h) / kKeysAcross, 1, kKeySpacing);
    std::vector<Key> keys;
    for (std::int64_t v0 = spacing / 2; v0 < after.h; v0 += spacing)
        for (std::int64_t u0 = spacing / 2; u0 < after.w; u0 += spacing)
            for (std::int64_t v = v0; v < std::min(after.h, v0 + kStrideY); ++v)
                for (std::int64_t u = u0; u < std::min(after.w - kRun + 1, u0 + kStrideX); ++u) {
                    const std::uint32_t* run = after.Row(v) + u;
                    if (!Featureless(run))
                        keys.push_back(Key{RunHash(run), u, v});
                }
    if (keys.empty())
        return {};
    const KeyTable table(keys);

    std::unordered_map<std::uint64_t, int> votes;
    const auto packed = [](std::int64_t dx, std::int64_t dy) {
        return (static_cast<std::uint64_t>(dx + (1 << 30)) << 32) | static_cast<std::uint64_t>(dy + (1 << 30));
    };
    const auto vote = [&](std::ptrdiff_t first, std::int64_t x, std::int64_t y) {
        for (std::ptrdiff_t k = first; k >= 0; k = table.Next(k)) {
            Key& key = keys[static_cast<std::size_t>(k)];
            const std::int64_t dx = x - key.u, dy = y - key.v;
            if (key.finds > kMostFinds || dx < win.xlo || dx > win.xhi || dy < win.ylo || dy > win.yhi)
                continue;
            if (++key.finds <= kMostFinds)
                ++votes[packed(dx, dy)];
        }
    };
    const std::int64_t y0 = std::max<std::int64_t>(0, win.ylo), y1 = std::min(before.h, after.h + win.yhi);
    for (std::int64_t y = (y0 + kStrideY - 1) / kStrideY * kStrideY; y < y1; y += kStrideY) {
        const std::uint32_t* row = before.Row(y);
        for (std::int64_t x = 0; x + kRun <= before.w; x += kStrideX)
            if (const std::ptrdiff_t first = table.Find(RunHash(row + x)); first >= 0)
                vote(first, x, y);
    }

    std::vector<std::pair<int, std::uint64_t>> ranked;
    ranked.reserve(votes.size());
    for (const auto& [shift, count] : votes)
        ranked.emplace_back(count, shift);
    const std::size_t n = std::min(keep, ranked.size());
    std::partial_sort(
        ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(n), ranked.end(),
        [](const auto& a, const auto& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
    std::vector<Shift> out;
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(Shift{static_cast<std::int64_t>(ranked[i].second >> 32) - (1 << 30),
                            static_cast<std::int64_t>(ranked[i].second & 0xFFFFFFFFu) - (1 << 30)});
    return out;
}

} // namespace overlap
