// Reads bench/imaging/palette8.txt: the 256-colour standard palette as RRGGBB lines ('#' starts a
// comment line). The peer scripts read the same file, so every contender maps to the same colours.
#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <string>

namespace benchphoto {

struct Rgb {
    std::uint8_t r, g, b;
};

inline bool LoadPalette8(const std::string& path, std::array<Rgb, 256>& out)
{
    std::ifstream in(path);
    std::string line;
    std::size_t n = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (n == out.size() || line.size() < 6)
            return false;
        std::size_t used = 0;
        unsigned long v = 0;
        try {
            v = std::stoul(line.substr(0, 6), &used, 16);
        } catch (...) {
            return false;
        }
        if (used != 6)
            return false;
        out[n++] =
            Rgb{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    }
    return n == out.size();
}

} // namespace benchphoto
