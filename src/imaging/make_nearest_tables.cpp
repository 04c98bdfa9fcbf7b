// Build-time tool: works out the complete nearest-index tables of the three standard palettes and
// writes them as a C++ source defining StandardNearest::For, so the program never builds them.
//
//   make_nearest_tables OUT.cpp
#include <cstdint>
#include <cstdio>
#include <string>

#include "imaging/nearesttable.h"

namespace {

bool WriteTable(std::FILE* f, std::uint32_t bpp)
{
    NearestTable table(StandardPalette(bpp), StandardPaletteSize(bpp));
    table.Complete();
    const std::string name = std::to_string(bpp);

    std::fprintf(f, "const std::uint32_t kCells%s[%u] = {\n", name.c_str(), nearest::kCells);
    for (std::uint32_t i = 0; i < nearest::kCells; ++i) {
        const std::uint32_t e = table.Cells()[i];
        if (e == nearest::kScan || e == nearest::kUnset) {
            std::fprintf(stderr, "make_nearest_tables: cell %u of the %u-bit palette has no block\n", i, bpp);
            return false;
        }
        std::fprintf(f, "0x%08X,%s", e, i % 8 == 7 ? "\n" : "");
    }
    std::fprintf(f, "};\n");

    // A string literal compiles far faster than a list of numbers; its closing zero is not used.
    std::fprintf(f, "alignas(64) const std::uint8_t kBlocks%s[] =\n\"", name.c_str());
    const auto& blocks = table.Blocks();
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        std::fprintf(f, "\\x%02X", blocks[i]);
        if (i % 32 == 31 && i + 1 < blocks.size())
            std::fprintf(f, "\"\n\"");
    }
    std::fprintf(f, "\";\n");
    std::fprintf(f, "static_assert(sizeof(kBlocks%s) == %zu + 1);\n\n", name.c_str(), blocks.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_nearest_tables OUT.cpp\n");
        return 2;
    }
    const std::string out = argv[1];
    const std::string tmp = out + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "w");
    if (!f) {
        std::perror(tmp.c_str());
        return 1;
    }
    std::fprintf(f, "// Written by make_nearest_tables when the program is built; do not edit.\n"
                    "#include <cstdint>\n\n#include \"imaging/palettes.h\"\n\nnamespace {\n\n");
    bool ok = WriteTable(f, 1) && WriteTable(f, 4) && WriteTable(f, 8);
    std::fprintf(f, "} // namespace\n\n"
                    "const StandardNearest& StandardNearest::For(std::uint32_t bpp)\n{\n"
                    "    static const StandardNearest t1(kCells1, kBlocks1);\n"
                    "    static const StandardNearest t4(kCells4, kBlocks4);\n"
                    "    static const StandardNearest t8(kCells8, kBlocks8);\n"
                    "    return bpp == 1 ? t1 : (bpp == 4 ? t4 : t8);\n}\n");
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), out.c_str()) != 0) {
        std::fprintf(stderr, "make_nearest_tables: could not write %s\n", out.c_str());
        std::remove(tmp.c_str());
        return 1;
    }
    return 0;
}
