// Deterministic photo-like test pictures for the imaging benchmarks.
//
// Every benchmark program and the peer comparison read the same pixels, so the generator lives in
// this one header. A flat or purely random picture would flatter or punish the depth conversion
// (flat colour hits the one-colour memo on every pixel, white noise defeats any locality), so the
// picture mixes what a grabbed map or aerial photo has: large smooth gradients, a terrain-like
// texture, flat "water" areas with little noise, and per-pixel sensor noise.
//
// Everything is integer arithmetic after a few tables built with floating point once, so the
// picture is the same in every program built by the same compiler, and cheap enough to fill a
// 16384 x 16384 mosaic in a couple of seconds. Pixel (x, y) does not depend on the picture's size:
// a smaller picture is the top-left corner of a larger one.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

namespace benchphoto {

class Generator {
public:
    explicit Generator(std::int64_t width) : m_width(width)
    {
        // Terrain: tileable fractal value noise, octaves of lattice noise with smooth interpolation.
        m_tex.assign(static_cast<std::size_t>(kTex) * kTex, 0);
        std::vector<double> acc(static_cast<std::size_t>(kTex) * kTex, 0.0);
        double amp = 1.0, total = 0.0;
        for (int cells = 4; cells <= 256; cells *= 2, amp *= 0.62) {
            const int span = kTex / cells;
            for (int j = 0; j < kTex; ++j) {
                const int cj = j / span;
                const double fj = Smooth((j % span) / static_cast<double>(span));
                for (int i = 0; i < kTex; ++i) {
                    const int ci = i / span;
                    const double fi = Smooth((i % span) / static_cast<double>(span));
                    const double v00 = Lattice(ci, cj, cells), v10 = Lattice(ci + 1, cj, cells);
                    const double v01 = Lattice(ci, cj + 1, cells), v11 = Lattice(ci + 1, cj + 1, cells);
                    const double top = v00 + (v10 - v00) * fi, bottom = v01 + (v11 - v01) * fi;
                    acc[static_cast<std::size_t>(j) * kTex + i] += amp * (top + (bottom - top) * fj);
                }
            }
            total += amp;
        }
        for (std::size_t k = 0; k < acc.size(); ++k)
            m_tex[k] = static_cast<std::int16_t>(std::lround(acc[k] / total * 160));
        m_col.resize(static_cast<std::size_t>(width));
        for (std::int64_t x = 0; x < width; ++x) {
            const double fx = static_cast<double>(x);
            Axis& a = m_col[static_cast<std::size_t>(x)];
            a.light = static_cast<std::int32_t>(std::lround(36 * std::sin(fx * 0.0021 + 0.3)));
            a.hue = static_cast<std::int32_t>(std::lround(24 * std::sin(fx * 0.0013 + 1.1)));
            // Two samplings of the terrain at different scales, so it does not visibly repeat.
            a.t1 = static_cast<std::int32_t>(x % kTex);
            a.t2 = static_cast<std::int32_t>((x * 7 / 10 + 577) % kTex);
        }
    }

    std::int64_t Width() const { return m_width; }

    // Fills one picture row (row 0 is the top) as 3 bytes per pixel, red first when rgb, else blue
    // first (the order the image object stores).
    void Row(std::int64_t y, std::uint8_t* out, bool rgb) const
    {
        const double fy = static_cast<double>(y);
        const std::int32_t rowLight = static_cast<std::int32_t>(std::lround(30 * std::sin(fy * 0.0017 + 2.0)));
        const std::int32_t rowHue = static_cast<std::int32_t>(std::lround(20 * std::sin(fy * 0.0011)));
        const std::int16_t* tex1 = &m_tex[static_cast<std::size_t>(y % kTex) * kTex];
        const std::int16_t* tex2 = &m_tex[static_cast<std::size_t>((y * 7 / 10 + 311) % kTex) * kTex];
        const int ri = rgb ? 0 : 2;
        const int bi = rgb ? 2 : 0;
        for (std::int64_t x = 0; x < m_width; ++x) {
            const Axis& a = m_col[static_cast<std::size_t>(x)];
            const std::int32_t height = (3 * tex1[a.t1] + tex2[a.t2]) / 4; // about -100..100
            const std::uint32_t h = Hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
            std::int32_t r, g, b;
            if (height < -22) {
                // Water: a nearly even blue, deeper where lower, with faint noise: the wide calm
                // areas that maps and photos have.
                const std::int32_t n = static_cast<std::int32_t>(h & 3) - 1;
                r = 40 + height / 4 + n;
                g = 96 + height / 3 + rowHue / 8 + n;
                b = 168 + height / 4 + n;
            } else {
                // Land: green lowlands to brown and pale highlands, lit by broad gradients, with
                // sensor noise on every channel.
                const std::int32_t light = 120 + a.light + rowLight + height / 2;
                const std::int32_t nr = static_cast<std::int32_t>(h & 15) - 8;
                const std::int32_t ng = static_cast<std::int32_t>((h >> 4) & 15) - 8;
                const std::int32_t nb = static_cast<std::int32_t>((h >> 8) & 15) - 8;
                r = light + height / 2 + a.hue + nr;
                g = light + 20 - height / 6 + rowHue + ng;
                b = light - 30 + height / 5 - a.hue / 2 + nb;
            }
            std::uint8_t* p = out + x * 3;
            p[ri] = Clamp(r);
            p[1] = Clamp(g);
            p[bi] = Clamp(b);
        }
    }

    // Fills one picture row of an 8-bit palette mosaic: indices that look like a dithered
    // reduction of the same picture (neighbours often differ, smooth areas repeat), so PackBits
    // sees what it sees on a real mosaic. Built from the colour row so both stay one picture.
    void IndexRow(std::int64_t y, std::uint8_t* out, std::vector<std::uint8_t>& scratch) const
    {
        scratch.resize(static_cast<std::size_t>(m_width) * 3);
        Row(y, scratch.data(), true);
        for (std::int64_t x = 0; x < m_width; ++x) {
            const std::uint8_t* p = &scratch[static_cast<std::size_t>(x) * 3];
            // A 6 x 6 x 6 cube over the hue-ramp part of the palette.
            const int c = (p[0] * 6 >> 8) * 36 + (p[1] * 6 >> 8) * 6 + (p[2] * 6 >> 8);
            out[x] = static_cast<std::uint8_t>(10 + c);
        }
    }

private:
    static constexpr int kTex = 1024;
    struct Axis {
        std::int32_t light, hue, t1, t2;
    };

    static double Smooth(double t) { return t * t * (3 - 2 * t); }
    // A value in -1..1 for each lattice point, wrapping at `cells` so the terrain tiles.
    static double Lattice(int i, int j, int cells)
    {
        const std::uint32_t h = Hash(static_cast<std::uint32_t>(i % cells) + static_cast<std::uint32_t>(cells) * 7919u,
                                     static_cast<std::uint32_t>(j % cells));
        return (h & 0xFFFF) / 32767.5 - 1.0;
    }

    static std::uint32_t Hash(std::uint32_t x, std::uint32_t y)
    {
        std::uint32_t h = x * 0x9E3779B1u ^ (y * 0x85EBCA77u + 0x165667B1u);
        h ^= h >> 15;
        h *= 0x2C1B3C6Du;
        h ^= h >> 12;
        h *= 0x297A2D39u;
        h ^= h >> 15;
        return h;
    }
    static std::uint8_t Clamp(std::int32_t v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

    std::int64_t m_width;
    std::vector<std::int16_t> m_tex;
    std::vector<Axis> m_col;
};

} // namespace benchphoto
