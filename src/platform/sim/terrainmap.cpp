#include "platform/sim/terrainmap.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

std::uint32_t Hash(std::int64_t a, std::int64_t b, std::uint32_t seed)
{
    std::uint32_t h = static_cast<std::uint32_t>(a) * 0x9E3779B1u ^ static_cast<std::uint32_t>(b) * 0x85EBCA77u ^
                      (seed + 0x632BE5ABu) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

double Unit(std::uint32_t h)
{
    return static_cast<double>(h) / 4294967296.0;
}

// Value noise: random heights on a lattice, smoothly interpolated between.
double Noise(double x, double y, std::uint32_t seed)
{
    const double fx = std::floor(x), fy = std::floor(y);
    const auto ix = static_cast<std::int64_t>(fx), iy = static_cast<std::int64_t>(fy);
    double tx = x - fx, ty = y - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const double a = Unit(Hash(ix, iy, seed)), b = Unit(Hash(ix + 1, iy, seed));
    const double c = Unit(Hash(ix, iy + 1, seed)), d = Unit(Hash(ix + 1, iy + 1, seed));
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Octaves of noise, coarse to fine: continents with ragged coasts.
double Terrain(double x, double y, std::uint32_t seed)
{
    double sum = 0, amplitude = 1, total = 0, scale = 1.0 / 650;
    for (int octave = 0; octave < 6; ++octave) {
        sum += amplitude * Noise(x * scale, y * scale, seed + static_cast<std::uint32_t>(octave) * 7919u);
        total += amplitude;
        amplitude *= 0.5;
        scale *= 2;
    }
    return sum / total;
}

// Glyphs of five by seven dots for the grid labels: the digits, then A to Z.
constexpr const char* kGlyphs[36][7] = {
    {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}, // 0
    {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}, // 1
    {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}, // 2
    {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}, // 3
    {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}, // 4
    {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}, // 5
    {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}, // 6
    {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}, // 7
    {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}, // 8
    {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}, // 9
    {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}, // A
    {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}, // B
    {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}, // C
    {"###..", "#..#.", "#...#", "#...#", "#...#", "#..#.", "###.."}, // D
    {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}, // E
    {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}, // F
    {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}, // G
    {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}, // H
    {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}, // I
    {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}, // J
    {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}, // K
    {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}, // L
    {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}, // M
    {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}, // N
    {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}, // O
    {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}, // P
    {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}, // Q
    {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}, // R
    {".####", "#....", "#....", ".###.", "....#", "....#", "####."}, // S
    {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}, // T
    {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}, // U
    {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}, // V
    {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}, // W
    {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}, // X
    {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}, // Y
    {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}, // Z
};

const char* const* Glyph(char c)
{
    if (c >= '0' && c <= '9')
        return kGlyphs[c - '0'];
    if (c >= 'A' && c <= 'Z')
        return kGlyphs[10 + (c - 'A')];
    return nullptr;
}

// Draws into the stored picture, clipped to it.
class CCanvas {
public:
    explicit CCanvas(CStoredMapPicture& picture) : m_picture(picture) {}
    bool Inside(std::int64_t x, std::int64_t y) const
    {
        return x >= 0 && y >= 0 && x < m_picture.GetWidth() && y < m_picture.GetHeight();
    }
    void Set(std::int64_t x, std::int64_t y, std::uint32_t colour)
    {
        if (Inside(x, y))
            m_picture.SetPixel(x, y, colour);
    }
    std::uint32_t Get(std::int64_t x, std::int64_t y) const { return m_picture.GetPixel(x, y); }
    // A filled disc; `keep` says which pixels stay as they are.
    template <typename Keep>
    void Disc(double cx, double cy, double radius, std::uint32_t colour, Keep keep)
    {
        const auto x0 = static_cast<std::int64_t>(std::floor(cx - radius)),
                   x1 = static_cast<std::int64_t>(std::ceil(cx + radius));
        const auto y0 = static_cast<std::int64_t>(std::floor(cy - radius)),
                   y1 = static_cast<std::int64_t>(std::ceil(cy + radius));
        for (std::int64_t y = y0; y <= y1; ++y)
            for (std::int64_t x = x0; x <= x1; ++x) {
                const double dx = static_cast<double>(x) + 0.5 - cx, dy = static_cast<double>(y) + 0.5 - cy;
                if (dx * dx + dy * dy <= radius * radius && Inside(x, y) && !keep(Get(x, y)))
                    Set(x, y, colour);
            }
    }
    void Box(std::int64_t x0, std::int64_t y0, std::int64_t w, std::int64_t h, std::uint32_t colour)
    {
        for (std::int64_t y = y0; y < y0 + h; ++y)
            for (std::int64_t x = x0; x < x0 + w; ++x)
                Set(x, y, colour);
    }
    // Text in the glyphs above, each dot `scale` pixels, on a box of `back`.
    void Text(std::int64_t x0, std::int64_t y0, const std::string& text, int scale, std::uint32_t ink,
              std::uint32_t back)
    {
        const std::int64_t advance = 6 * scale;
        Box(x0, y0, static_cast<std::int64_t>(text.size()) * advance + 2 * scale, 9 * scale, back);
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char* const* glyph = Glyph(text[i]);
            if (!glyph)
                continue;
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (glyph[row][col] == '#')
                        Box(x0 + 2 * scale + static_cast<std::int64_t>(i) * advance + col * scale,
                            y0 + scale + row * scale, scale, scale, ink);
        }
    }

private:
    CStoredMapPicture& m_picture;
};

struct Point {
    double x, y;
};

} // namespace

std::string CTerrainMapPicture::CellLabel(int column, int row)
{
    std::string letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters + std::to_string(row + 1);
}

CTerrainMapPicture::CTerrainMapPicture(std::int64_t width, std::int64_t height, const std::vector<RGBQUAD>& colours,
                                       std::uint32_t seed, int gridStep)
    : m_pixels(width, height), m_gridStep(std::max(16, gridStep))
{
    // The colour nearest to the one a feature wants, black only when there is nothing else.
    auto nearest = [&](int r, int g, int b) {
        std::uint32_t best = 0xFFFFFF;
        long bestDistance = -1;
        for (const RGBQUAD& c : colours) {
            const std::uint32_t packed = PackColor(c);
            if (packed == 0 && colours.size() > 1)
                continue;
            const long dr = c.rgbRed - r, dg = c.rgbGreen - g, db = c.rgbBlue - b;
            const long distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
            if (bestDistance < 0 || distance < bestDistance) {
                bestDistance = distance;
                best = packed;
            }
        }
        return best;
    };
    Colours& k = m_colours;
    k.deepSea = nearest(30, 70, 150);
    k.sea = nearest(60, 110, 200);
    k.shallows = nearest(120, 170, 230);
    k.wave = nearest(160, 200, 240);
    k.beach = nearest(235, 220, 160);
    k.lowland = nearest(170, 215, 130);
    k.forest = nearest(80, 160, 80);
    k.trees = nearest(40, 110, 50);
    k.hills = nearest(190, 180, 110);
    k.mountains = nearest(150, 110, 70);
    k.snow = nearest(245, 245, 245);
    k.river = nearest(40, 100, 230);
    k.roadEdge = nearest(120, 60, 30);
    k.road = nearest(250, 200, 60);
    k.town = nearest(210, 40, 40);
    k.grid = nearest(70, 70, 70);
    k.labelBack = nearest(255, 255, 230);
    k.labelText = nearest(40, 40, 40);

    if (width <= 0 || height <= 0)
        return;
    const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);

    // Heights, and the sea level and the land's heights as shares of the map, whatever the seed:
    // about two fifths sea.
    std::vector<float> heights(w * h);
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x)
            heights[y * w + x] = static_cast<float>(Terrain(static_cast<double>(x), static_cast<double>(y), seed));
    std::vector<float> sample;
    for (std::size_t i = 0; i < heights.size(); i += 13)
        sample.push_back(heights[i]);
    auto quantile = [&](double q) {
        std::vector<float> s = sample;
        const auto n = static_cast<std::size_t>(q * static_cast<double>(s.size() - 1));
        std::nth_element(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n), s.end());
        return s[n];
    };
    const float seaLevel = quantile(0.42), deep = quantile(0.18), shallow = quantile(0.38);
    const float beachTop = quantile(0.45), lowTop = quantile(0.66), forestTop = quantile(0.82),
                hillTop = quantile(0.93), rockTop = quantile(0.985);
    auto heightAt = [&](double x, double y) {
        const auto ix = static_cast<std::size_t>(std::clamp(x, 0.0, static_cast<double>(w - 1)));
        const auto iy = static_cast<std::size_t>(std::clamp(y, 0.0, static_cast<double>(h - 1)));
        return heights[iy * w + ix];
    };

    // The bands of height, from the deep sea up; above the last, snow.
    const std::pair<float, std::uint32_t> bands[] = {
        {deep, k.deepSea},   {shallow, k.sea},      {seaLevel, k.shallows}, {beachTop, k.beach},
        {lowTop, k.lowland}, {forestTop, k.forest}, {hillTop, k.hills},     {rockTop, k.mountains},
    };
    CCanvas canvas(m_pixels);
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x) {
            const float v = heights[y * w + x];
            const auto ix = static_cast<std::int64_t>(x), iy = static_cast<std::int64_t>(y);
            std::uint32_t colour = k.snow;
            for (const auto& [top, bandColour] : bands)
                if (v < top) {
                    colour = bandColour;
                    break;
                }
            // Trees dotted over the forest, short wave marks on the open sea.
            if (colour == k.forest && ix % 6 == 0 && iy % 6 == 0 && Hash(ix, iy, seed) % 3 != 0)
                colour = k.trees;
            if ((colour == k.sea || colour == k.deepSea) && iy % 9 == 0) {
                const std::uint32_t cell = Hash(ix / 12, iy / 9, seed + 17);
                if (cell % 7 == 0 && ix % 12 >= 2 && ix % 12 < 9)
                    colour = k.wave;
            }
            canvas.Set(ix, iy, colour);
        }

    // Rivers: from high ground downhill, with a little meander, until they reach the sea or leave
    // the map; wider as they go.
    const std::int64_t area = width * height;
    const int riverCount = static_cast<int>(std::max<std::int64_t>(3, area / 400000));
    std::uint32_t draw = seed * 2654435761u + 1;
    auto random = [&] {
        draw = Hash(draw, 0x51ED27, seed);
        return Unit(draw);
    };
    auto isWater = [&](std::uint32_t c) {
        return c == k.deepSea || c == k.sea || c == k.shallows || c == k.wave || c == k.river;
    };
    for (int river = 0; river < riverCount; ++river) {
        Point p{};
        bool found = false;
        for (int attempt = 0; attempt < 200 && !found; ++attempt) {
            p = {random() * static_cast<double>(width), random() * static_cast<double>(height)};
            found = heightAt(p.x, p.y) > forestTop;
        }
        if (!found)
            break;
        double dirX = random() - 0.5, dirY = random() - 0.5;
        const double step = 1.5;
        Point earlier = p;
        for (int i = 0; i < 6000; ++i) {
            const double gx = heightAt(p.x + 8, p.y) - heightAt(p.x - 8, p.y);
            const double gy = heightAt(p.x, p.y + 8) - heightAt(p.x, p.y - 8);
            const double g = std::hypot(gx, gy);
            if (g > 1e-6) {
                dirX = dirX * 0.85 - gx / g * 0.15;
                dirY = dirY * 0.85 - gy / g * 0.15;
            }
            const double meander = (Noise(p.x / 90, p.y / 90, seed + 99) - 0.5) * 0.3;
            const double mx = dirX - dirY * meander, my = dirY + dirX * meander;
            const double len = std::hypot(mx, my);
            if (len < 1e-9)
                break;
            dirX = mx / len;
            dirY = my / len;
            p.x += dirX * step;
            p.y += dirY * step;
            if (!canvas.Inside(static_cast<std::int64_t>(p.x), static_cast<std::int64_t>(p.y)))
                break;
            const std::uint32_t here = canvas.Get(static_cast<std::int64_t>(p.x), static_cast<std::int64_t>(p.y));
            if (i > 20 && here != k.river && isWater(here))
                break;
            const double width = 1.3 + std::min(2.2, i / 400.0);
            // A hollow with no way down: the river ends in a lake there instead of winding on.
            if (i % 80 == 79) {
                if (std::hypot(p.x - earlier.x, p.y - earlier.y) < 50) {
                    canvas.Disc(p.x, p.y, 4 * width, k.river, [](std::uint32_t) { return false; });
                    break;
                }
                earlier = p;
            }
            canvas.Disc(p.x, p.y, width, k.river, [](std::uint32_t) { return false; });
        }
    }

    // Towns on low land, and roads from each to its two nearest neighbours; bridges over rivers, a
    // ferry's gap over the sea.
    std::vector<Point> towns;
    const int townCount = static_cast<int>(std::max<std::int64_t>(4, area / 450000));
    for (int attempt = 0; attempt < townCount * 60 && static_cast<int>(towns.size()) < townCount; ++attempt) {
        const Point t{random() * static_cast<double>(width), random() * static_cast<double>(height)};
        const float v = heightAt(t.x, t.y);
        const bool apart = std::none_of(towns.begin(), towns.end(), [&](const Point& o) {
            return std::hypot(o.x - t.x, o.y - t.y) < static_cast<double>(std::min(width, height)) / 6;
        });
        if (v > beachTop && v < forestTop && apart)
            towns.push_back(t);
    }
    std::vector<std::pair<std::size_t, std::size_t>> roads;
    for (std::size_t i = 0; i < towns.size(); ++i) {
        std::vector<std::size_t> order;
        for (std::size_t j = 0; j < towns.size(); ++j)
            if (j != i)
                order.push_back(j);
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return std::hypot(towns[a].x - towns[i].x, towns[a].y - towns[i].y) <
                   std::hypot(towns[b].x - towns[i].x, towns[b].y - towns[i].y);
        });
        for (std::size_t n = 0; n < std::min<std::size_t>(2, order.size()); ++n) {
            const std::pair<std::size_t, std::size_t> road = std::minmax(i, order[n]);
            if (std::find(roads.begin(), roads.end(), road) == roads.end())
                roads.push_back(road);
        }
    }
    auto onSea = [&](std::uint32_t c) { return isWater(c) && c != k.river; };
    for (const auto& [a, b] : roads) {
        const Point from = towns[a], to = towns[b];
        const double length = std::hypot(to.x - from.x, to.y - from.y);
        const double bend = (random() - 0.5) * 0.3 * length;
        const Point mid{(from.x + to.x) / 2 - (to.y - from.y) / length * bend,
                        (from.y + to.y) / 2 + (to.x - from.x) / length * bend};
        const int steps = static_cast<int>(length / 1.5) + 1;
        // The edge first along the whole road, then the road inside it.
        for (const auto& [radius, colour] : {std::pair{3.2, k.roadEdge}, std::pair{1.8, k.road}})
            for (int s = 0; s <= steps; ++s) {
                const double t = static_cast<double>(s) / steps, u = 1 - t;
                const double x = u * u * from.x + 2 * u * t * mid.x + t * t * to.x;
                const double y = u * u * from.y + 2 * u * t * mid.y + t * t * to.y;
                canvas.Disc(x, y, radius, colour, onSea);
            }
    }
    for (const Point& t : towns) {
        canvas.Box(static_cast<std::int64_t>(t.x) - 9, static_cast<std::int64_t>(t.y) - 9, 18, 18, k.roadEdge);
        canvas.Box(static_cast<std::int64_t>(t.x) - 7, static_cast<std::int64_t>(t.y) - 7, 14, 14, k.town);
    }

    // The grid over everything, a label in the top-left corner of every cell.
    for (std::int64_t y = 0; y < height; ++y)
        for (std::int64_t x = 0; x < width; ++x)
            if (x % m_gridStep == 0 || y % m_gridStep == 0)
                canvas.Set(x, y, k.grid);
    for (std::int64_t row = 0; row * m_gridStep < height; ++row)
        for (std::int64_t column = 0; column * m_gridStep < width; ++column)
            canvas.Text(column * m_gridStep + 4, row * m_gridStep + 4,
                        CellLabel(static_cast<int>(column), static_cast<int>(row)), 2, k.labelText, k.labelBack);
}
