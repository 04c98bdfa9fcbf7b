// Writes the benchmark picture of a given size as a binary PPM, the input every peer reads.
//
//   bench_make_photo WIDTH HEIGHT OUTPUT.ppm
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "photo.h"

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_make_photo WIDTH HEIGHT OUTPUT.ppm\n");
        return 2;
    }
    const long long width = std::atoll(argv[1]);
    const long long height = std::atoll(argv[2]);
    if (width <= 0 || height <= 0 || width > 65536 || height > 65536) {
        std::fprintf(stderr, "bench_make_photo: size must be 1..65536 on each side\n");
        return 2;
    }
    std::FILE* f = std::fopen(argv[3], "wb");
    if (!f) {
        std::perror(argv[3]);
        return 1;
    }
    std::fprintf(f, "P6\n%lld %lld\n255\n", width, height);
    benchphoto::Generator gen(width);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    for (long long y = 0; y < height; ++y) {
        gen.Row(y, row.data(), true);
        if (std::fwrite(row.data(), 1, row.size(), f) != row.size()) {
            std::perror(argv[3]);
            std::fclose(f);
            return 1;
        }
    }
    if (std::fclose(f) != 0) {
        std::perror(argv[3]);
        return 1;
    }
    return 0;
}
