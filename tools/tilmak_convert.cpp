// tilmak-convert: converts a binary PPM picture to a TIFF file of 1, 4, 8 or 24 bits exactly the
// way the capture converts a grabbed tile before pasting it, then writes it with the image object's
// own TIFF output. It lets a developer look at (and time) what a mosaic of a given depth will hold
// without driving a capture.
//
//   tilmak-convert [--timing] [--into-new-memory] --bpp N INPUT.ppm OUTPUT.tif
//
// Exit status: 0 done; 1 the image could not be made, converted or saved; 2 bad arguments or
// unreadable input.
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include "imaging/reduce.h"
#include "imaging/ximage.h"

namespace {

constexpr int kBadUsage = 2;
constexpr int kFailed = 1;

void PrintUsage(std::FILE* to)
{
    std::fputs("usage: tilmak-convert [--timing] [--into-new-memory] --bpp N INPUT.ppm OUTPUT.tif\n"
               "  Reads a binary PPM (P6, maxval 255), converts it to N bits per pixel (1, 4, 8 or 24)\n"
               "  as a grabbed tile is converted, and saves it as TIFF.\n"
               "  --timing           print 'convert_ms=<ms> save_ms=<ms> convert_cpu_ms=<ms>' on standard\n"
               "                     output (the last: processor time of the conversion)\n"
               "  --into-new-memory  reduce into new memory rather than over the picture (for the\n"
               "                     benchmark, which measures what fresh memory costs a first tile)\n",
               to);
}

int BadUsage(const std::string& why)
{
    std::fprintf(stderr, "tilmak-convert: %s\n", why.c_str());
    PrintUsage(stderr);
    return kBadUsage;
}

struct Options {
    std::uint32_t bpp = 0;
    bool timing = false;
    bool intoNewMemory = false;
    std::string input, output;
};

bool ParseBpp(const char* text, std::uint32_t& bpp)
{
    const std::string s = text;
    if (s == "1" || s == "4" || s == "8" || s == "24") {
        bpp = static_cast<std::uint32_t>(std::stoul(s));
        return true;
    }
    return false;
}

// Returns an empty string when the arguments are usable, else why not.
std::string ParseArgs(int argc, char** argv, Options& opt, bool& help)
{
    std::string positional[2];
    int npos = 0;
    bool optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (!optionsDone && a.size() > 1 && a[0] == '-') {
            if (a == "--") {
                optionsDone = true;
            } else if (a == "-h" || a == "--help") {
                help = true;
                return {};
            } else if (a == "--timing") {
                opt.timing = true;
            } else if (a == "--into-new-memory") {
                opt.intoNewMemory = true;
            } else if (a == "--bpp" || a.rfind("--bpp=", 0) == 0) {
                const char* value = nullptr;
                if (a == "--bpp") {
                    if (i + 1 >= argc)
                        return "--bpp needs a value (1, 4, 8 or 24)";
                    value = argv[++i];
                } else {
                    value = argv[i] + 6;
                }
                if (!ParseBpp(value, opt.bpp))
                    return std::string("bits per pixel must be 1, 4, 8 or 24, not '") + value + "'";
            } else {
                return "unknown option '" + a + "'";
            }
            continue;
        }
        if (npos == 2)
            return "too many arguments ('" + a + "')";
        positional[npos++] = a;
    }
    if (opt.bpp == 0)
        return "--bpp N is required";
    if (npos < 2)
        return "an input PPM file and an output TIFF file are required";
    opt.input = std::move(positional[0]);
    opt.output = std::move(positional[1]);
    return {};
}

// Reads the header of a binary PPM. Comments run from '#' to the end of the line and count as
// whitespace between the fields; after the maxval exactly one whitespace character (or a comment
// with its line end) separates the header from the pixels.
class PpmReader {
public:
    explicit PpmReader(std::FILE* f) : m_f(f) {}

    std::string ReadHeader(std::int64_t& width, std::int64_t& height)
    {
        if (std::getc(m_f) != 'P' || std::getc(m_f) != '6')
            return "not a binary PPM file (P6); only P6 with maxval 255 is read";
        const int after = std::getc(m_f);
        if (!IsSpace(after) && after != '#')
            return "not a binary PPM file (P6); only P6 with maxval 255 is read";
        std::ungetc(after, m_f);
        std::int64_t maxval = 0;
        std::string err;
        if (!(err = Number("width", width)).empty() || !(err = Number("height", height)).empty() ||
            !(err = Number("maxval", maxval)).empty())
            return err;
        if (width < 1 || height < 1)
            return "the picture has no pixels (width or height 0)";
        if (width > CxImage::kMaxSide || height > CxImage::kMaxSide)
            return "the picture is too large (" + std::to_string(width) + " x " + std::to_string(height) + ")";
        if (maxval != 255)
            return "only maxval 255 is supported, this file has " + std::to_string(maxval);
        const int sep = std::getc(m_f);
        if (sep == '#') {
            SkipComment();
        } else if (!IsSpace(sep)) {
            return "bad PPM header: no whitespace after the maxval";
        }
        return {};
    }

private:
    static bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

    void SkipComment()
    {
        int c;
        do
            c = std::getc(m_f);
        while (c != EOF && c != '\n' && c != '\r');
    }

    std::string Number(const char* what, std::int64_t& value)
    {
        int c = std::getc(m_f);
        for (;;) {
            if (c == '#') {
                SkipComment();
                c = std::getc(m_f);
            } else if (IsSpace(c)) {
                c = std::getc(m_f);
            } else {
                break;
            }
        }
        if (c == EOF)
            return std::string("the PPM header ends before the ") + what;
        if (c < '0' || c > '9')
            return std::string("bad PPM header: the ") + what + " is not a number";
        value = 0;
        // Far beyond any side we accept, and far from overflowing 64 bits.
        constexpr std::int64_t kCap = std::int64_t{1} << 40;
        while (c >= '0' && c <= '9') {
            if (value < kCap)
                value = value * 10 + (c - '0');
            c = std::getc(m_f);
        }
        if (c == EOF)
            return {}; // the next field, or the separator after the maxval, is found missing
        if (!IsSpace(c) && c != '#')
            return std::string("bad PPM header: the ") + what + " is not a number";
        std::ungetc(c, m_f);
        return {};
    }

    std::FILE* m_f;
};

struct FileCloser {
    std::FILE* f;
    ~FileCloser()
    {
        if (f)
            std::fclose(f);
    }
};

// Loads the PPM as a 24-bit image (blue, green, red per pixel, rows bottom-up, as a grab arrives
// in the image). Exit status on failure, 0 on success.
int LoadPpm(const std::string& path, CxImage& image)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        std::fprintf(stderr, "tilmak-convert: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
        return kBadUsage;
    }
    FileCloser closer{f};
    // A folder opens for reading but reads as nothing; say what it is.
    struct stat st {};
    if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "tilmak-convert: %s is a directory, not a PPM file\n", path.c_str());
        return kBadUsage;
    }
    std::int64_t width = 0, height = 0;
    const std::string err = PpmReader(f).ReadHeader(width, height);
    if (!err.empty()) {
        std::fprintf(stderr, "tilmak-convert: %s: %s\n", path.c_str(), err.c_str());
        return kBadUsage;
    }
    // Sides are at most kMaxSide (2^31), so width * 3 * height fits in 64 bits.
    const std::uint64_t rowBytes = static_cast<std::uint64_t>(width) * 3;
    const std::uint64_t need = rowBytes * static_cast<std::uint64_t>(height);
    // Check a regular file's length before allocating, so a damaged header is reported as such
    // rather than as a failed allocation of an absurd size.
    const long here = std::ftell(f);
    if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && here >= 0 &&
        static_cast<std::uint64_t>(st.st_size) - static_cast<std::uint64_t>(here) < need) {
        std::fprintf(stderr, "tilmak-convert: %s: truncated: %lld x %lld pixels need %llu bytes, the file has %llu\n",
                     path.c_str(), static_cast<long long>(width), static_cast<long long>(height),
                     static_cast<unsigned long long>(need), static_cast<unsigned long long>(st.st_size - here));
        return kBadUsage;
    }
    if (!image.Create(width, height, 24)) {
        std::fprintf(stderr, "tilmak-convert: cannot make a %lld x %lld image: %s\n", static_cast<long long>(width),
                     static_cast<long long>(height), image.GetLastError());
        return kFailed;
    }
    // PPM rows run top-down with red first; the image keeps rows bottom-up with blue first.
    for (std::int64_t y = 0; y < height; ++y) {
        std::uint8_t* row = image.GetBits(height - 1 - y);
        if (std::fread(row, 1, rowBytes, f) != rowBytes) {
            std::fprintf(stderr, "tilmak-convert: %s: truncated pixel data (row %lld of %lld)\n", path.c_str(),
                         static_cast<long long>(y), static_cast<long long>(height));
            return kBadUsage;
        }
        for (std::uint64_t i = 0; i < rowBytes; i += 3)
            std::swap(row[i], row[i + 2]);
    }
    return 0;
}

double MsSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Processor time of this thread, in milliseconds: on a busy machine it says more of the work than
// the wall clock.
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    // Past the file-size limit a write must fail with EFBIG, which is reported, not kill the tool.
    std::signal(SIGXFSZ, SIG_IGN);
    Options opt;
    bool help = false;
    const std::string err = ParseArgs(argc, argv, opt, help);
    if (help) {
        PrintUsage(stdout);
        return 0;
    }
    if (!err.empty())
        return BadUsage(err);

    SetReductionInPlace(!opt.intoNewMemory);
    CxImage image;
    if (const int rc = LoadPpm(opt.input, image); rc != 0)
        return rc;

    // The same steps as a tile before it is pasted: widen when the target is deeper, reduce with
    // error diffusion on the standard palette when it is shallower.
    auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = ThreadCpuMs();
    bool converted = true;
    if (opt.bpp > image.GetBpp())
        converted = image.IncreaseBpp(opt.bpp);
    else if (opt.bpp < image.GetBpp())
        converted = image.DecreaseBpp(opt.bpp, true, nullptr, 0);
    const double convertMs = MsSince(t0);
    const double convertCpuMs = ThreadCpuMs() - cpu0;
    if (!converted) {
        std::fprintf(stderr, "tilmak-convert: converting to %u bits failed: %s\n", opt.bpp, image.GetLastError());
        return kFailed;
    }

    t0 = std::chrono::steady_clock::now();
    const bool saved = image.Save(opt.output.c_str(), CXIMAGE_FORMAT_TIF);
    const double saveMs = MsSince(t0);
    if (!saved) {
        std::fprintf(stderr, "tilmak-convert: cannot save %s: %s\n", opt.output.c_str(), image.GetLastError());
        return kFailed;
    }
    if (opt.timing)
        std::printf("convert_ms=%.3f save_ms=%.3f convert_cpu_ms=%.3f\n", convertMs, saveMs, convertCpuMs);
    return 0;
}
