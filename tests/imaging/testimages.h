// Small generated pictures for the imaging tests.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/ximage.h"

// A deterministic pseudo-random sequence (xorshift), so failures reproduce.
struct TestRng {
    std::uint64_t s;
    explicit TestRng(std::uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint32_t Next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<std::uint32_t>(s >> 11);
    }
    std::uint8_t Byte() { return static_cast<std::uint8_t>(Next() >> 5); }
};

// A 24-bit picture with gradients, flat runs and noise, like a scanned map or photo.
inline CxImage MakePhotoLike(std::int64_t w, std::int64_t h, std::uint64_t seed)
{
    CxImage img;
    img.Create(w, h, 24);
    TestRng rng(seed);
    for (std::int64_t y = 0; y < h; ++y) {
        std::uint8_t* row = img.GetBits(y);
        for (std::int64_t x = 0; x < w; ++x) {
            const int noise = int(rng.Next() % 41) - 20;
            const bool flat = ((x / 7 + y / 5) % 6) == 0;
            auto ch = [&](int base) {
                const int v = flat ? base : base + noise;
                return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
            };
            row[x * 3 + 0] = ch(int((x * 255) / (w > 1 ? w - 1 : 1)));
            row[x * 3 + 1] = ch(int((y * 255) / (h > 1 ? h - 1 : 1)));
            row[x * 3 + 2] = ch(int(((x + y) * 97) % 256));
        }
    }
    return img;
}

inline CxImage MakeNoise(std::int64_t w, std::int64_t h, std::uint64_t seed)
{
    CxImage img;
    img.Create(w, h, 24);
    TestRng rng(seed);
    for (std::int64_t y = 0; y < h; ++y) {
        std::uint8_t* row = img.GetBits(y);
        for (std::int64_t x = 0; x < w * 3; ++x)
            row[x] = rng.Byte();
    }
    return img;
}
