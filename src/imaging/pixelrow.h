// Reading and writing one pixel index in a stored row of 1, 4 or 8 bits. Bits run from the most
// significant end of each byte: pixel 0 of a 1-bit row is bit 7 of byte 0, of a 4-bit row the high
// nibble.
#pragma once

#include <cstdint>

inline std::uint8_t RowIndex(const std::uint8_t* row, std::int64_t x, std::uint32_t bpp)
{
    switch (bpp) {
    case 8:
        return row[x];
    case 4:
        return static_cast<std::uint8_t>((x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4));
    case 1:
        return static_cast<std::uint8_t>((row[x >> 3] >> (7 - (x & 7))) & 1);
    default:
        return 0;
    }
}

inline void SetRowIndex(std::uint8_t* row, std::int64_t x, std::uint32_t bpp, std::uint8_t v)
{
    switch (bpp) {
    case 8:
        row[x] = v;
        break;
    case 4: {
        std::uint8_t& b = row[x >> 1];
        b = static_cast<std::uint8_t>((x & 1) ? ((b & 0xF0) | (v & 0x0F)) : ((b & 0x0F) | (v << 4)));
        break;
    }
    case 1: {
        std::uint8_t& b = row[x >> 3];
        const std::uint8_t mask = static_cast<std::uint8_t>(0x80u >> (x & 7));
        b = static_cast<std::uint8_t>((v & 1) ? (b | mask) : (b & ~mask));
        break;
    }
    default:
        break;
    }
}
