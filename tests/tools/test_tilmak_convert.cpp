// tilmak-convert run as a user runs it: exit statuses and messages for bad arguments, unreadable
// input and a failed save, and pictures that come back out of the TIFF file as they went in.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tiffread.h"

namespace fs = std::filesystem;

using tilmaktest::ReadTiff;
using tilmaktest::TiffPicture;

namespace {

struct RunResult {
    int status = -1; // exit status, -1 when the tool died of a signal
    std::string out, err;
};

std::string Slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Rgb {
    std::uint8_t r, g, b;
};

class TilmakConvert : public ::testing::Test {
protected:
    void SetUp() override
    {
        TIFFSetWarningHandler(nullptr);
        std::string templ = (fs::temp_directory_path() / "tilmak-convert-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        m_dir = templ;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path Path(const std::string& name) const { return m_dir / name; }

    // fileLimit: the file-size limit (ulimit -f) the tool runs under, in bytes.
    RunResult Run(const std::vector<std::string>& args, rlim_t fileLimit = RLIM_INFINITY) const
    {
        const fs::path outFile = Path("stdout.txt"), errFile = Path("stderr.txt");
        const pid_t pid = fork();
        if (pid == 0) {
            if (fileLimit != RLIM_INFINITY) {
                rlimit lim{};
                getrlimit(RLIMIT_FSIZE, &lim);
                lim.rlim_cur = fileLimit;
                setrlimit(RLIMIT_FSIZE, &lim);
            }
            if (!freopen(outFile.c_str(), "w", stdout) || !freopen(errFile.c_str(), "w", stderr))
                _exit(127);
            std::vector<char*> argv;
            std::string exe = TILMAK_CONVERT_EXE;
            argv.push_back(exe.data());
            std::vector<std::string> copy = args;
            for (std::string& a : copy)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(exe.c_str(), argv.data());
            _exit(127);
        }
        RunResult r;
        int ws = 0;
        if (pid > 0 && waitpid(pid, &ws, 0) == pid && WIFEXITED(ws))
            r.status = WEXITSTATUS(ws);
        r.out = Slurp(outFile);
        r.err = Slurp(errFile);
        return r;
    }

    // Writes a PPM with the given header text followed by the pixels (red, green, blue).
    fs::path WritePpm(const std::string& name, const std::string& header, const std::vector<Rgb>& px) const
    {
        const fs::path p = Path(name);
        std::ofstream f(p, std::ios::binary);
        f << header;
        for (const Rgb& c : px)
            f.put(static_cast<char>(c.r)).put(static_cast<char>(c.g)).put(static_cast<char>(c.b));
        return p;
    }

    fs::path WriteFile(const std::string& name, const std::string& bytes) const
    {
        const fs::path p = Path(name);
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }

    fs::path m_dir;
};

// Colours that the 1-bit, 4-bit and 8-bit standard palettes hold exactly: a picture made of them
// is reduced without any diffused error, so it must come back from the file unchanged.
const std::vector<Rgb> kPaletteColours = {{0, 0, 0},     {255, 255, 255}, {255, 0, 0},     {0, 255, 0},
                                          {0, 0, 255},   {255, 255, 0},   {128, 128, 128}, {192, 192, 192},
                                          {0, 255, 255}, {255, 0, 255}};

// An asymmetric pattern (no mirror or flip maps it onto itself, red and blue both present), so a
// picture stored upside down, mirrored or with red and blue exchanged cannot pass.
std::vector<Rgb> Pattern(int w, int h, std::size_t ncolours)
{
    std::vector<Rgb> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px.push_back(kPaletteColours[static_cast<std::size_t>(x * x + 3 * y + x * y) % ncolours]);
    return px;
}

std::string Header(int w, int h)
{
    return "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
}

// A pixel of a picture read back (0x00RRGGBB).
Rgb RgbOf(std::uint32_t v)
{
    return Rgb{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

TEST_F(TilmakConvert, BadArgumentsExitWithStatus2AndSayWhy)
{
    const std::string in = WritePpm("in.ppm", Header(3, 2), Pattern(3, 2, 10)).string();
    const std::string out = Path("out.tif").string();
    const std::vector<std::vector<std::string>> cases = {
        {},
        {in, out},               // no depth
        {"--bpp", in, out},      // depth swallowed the input name
        {"--bpp"},               // depth without value
        {"--bpp", "3", in, out}, // not a depth we write
        {"--bpp", "16", in, out},
        {"--bpp", "8x", in, out},
        {"--bpp=", in, out},
        {"--bpp", "8", in},                      // no output
        {"--bpp", "8", in, out, "extra.tif"},    // one file too many
        {"--bpp", "8", "--frobnicate", in, out}, // unknown option
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const auto& a : args)
            shown += a + " ";
        SCOPED_TRACE("tilmak-convert " + shown);
        const RunResult r = Run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("tilmak-convert: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("usage:"), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
        EXPECT_FALSE(fs::exists(out));
    }
    const RunResult help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage:"), std::string::npos);
}

TEST_F(TilmakConvert, UnreadableInputExitsWithStatus2AndNamesTheFile)
{
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::string threePixels(9, '\x40');
    const std::vector<Case> cases = {
        {"empty file", ""},
        {"ASCII PPM", "P3\n1 1\n255\n0 0 0\n"},
        {"gray PGM", "P5\n3 1\n255\n" + std::string(3, '\0')},
        {"magic without separator", "P6x 1 255\n" + threePixels},
        {"16-bit samples", "P6\n3 1\n65535\n" + std::string(18, '\0')},
        {"maxval 15", "P6\n3 1\n15\n" + threePixels},
        {"zero width", "P6\n0 1\n255\n"},
        {"zero height", "P6\n3 0\n255\n"},
        {"negative width", "P6\n-3 1\n255\n" + threePixels},
        {"letters in width", "P6\n3x 1\n255\n" + threePixels},
        {"header cut short", "P6\n3 1\n"},
        {"no separator after maxval", "P6\n3 1\n255"},
        {"pixels cut short", "P6\n3 1\n255\n" + threePixels.substr(0, 8)},
        {"no pixels at all", "P6\n3 1\n255\n"},
        // Sizes whose pixel count would overflow narrower arithmetic or ask for exabytes.
        {"largest sides, few bytes", "P6\n2147483647 2147483647\n255\n" + threePixels},
        {"side beyond 32 bits", "P6\n4294967297 1\n255\n" + threePixels},
        {"side beyond 64 bits", "P6\n99999999999999999999999999 1\n255\n" + threePixels},
    };
    const std::string out = Path("out.tif").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path in = WriteFile("bad.ppm", c.bytes);
        const RunResult r = Run({"--bpp", "8", in.string(), out});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(in.string()), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(out));
    }
    const RunResult missing = Run({"--bpp", "8", Path("nowhere.ppm").string(), out});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("nowhere.ppm"), std::string::npos) << missing.err;

    // A folder is called what it is.
    fs::create_directory(Path("folder.ppm"));
    const RunResult folder = Run({"--bpp", "8", Path("folder.ppm").string(), out});
    EXPECT_EQ(folder.status, 2);
    EXPECT_NE(folder.err.find(Path("folder.ppm").string() + " is a directory"), std::string::npos) << folder.err;
    EXPECT_EQ(folder.err.find("not a binary PPM"), std::string::npos) << folder.err;
}

TEST_F(TilmakConvert, FailedSaveExitsWithStatus1AndGivesTheReason)
{
    const fs::path in = WritePpm("in.ppm", Header(3, 2), Pattern(3, 2, 10));
    const std::string out = (m_dir / "no-such-folder" / "out.tif").string();
    const RunResult r = Run({"--bpp", "8", in.string(), out});
    EXPECT_EQ(r.status, 1);
    // The message names the file and carries the image's own error text after it, with the
    // system's reason.
    const auto at = r.err.find("cannot save " + out + ": ");
    ASSERT_NE(at, std::string::npos) << r.err;
    EXPECT_GT(r.err.size(), at + ("cannot save " + out + ": ").size() + 1) << r.err;
    EXPECT_NE(r.err.find(std::strerror(ENOENT)), std::string::npos) << r.err;

    // Past the file-size limit the write fails and is reported; the tool is not killed by it.
    std::vector<Rgb> noise;
    for (std::uint32_t i = 0; i < 300 * 300; ++i)
        noise.push_back(Rgb{static_cast<std::uint8_t>(i * 7919u >> 3), static_cast<std::uint8_t>(i * 104729u >> 5),
                            static_cast<std::uint8_t>(i * 31u + (i >> 4))});
    const fs::path large = WritePpm("noise.ppm", Header(300, 300), noise);
    const std::string limited = Path("limited.tif").string();
    const RunResult full = Run({"--bpp", "24", large.string(), limited}, 64 * 1024);
    EXPECT_EQ(full.status, 1) << full.err;
    EXPECT_NE(full.err.find(std::strerror(EFBIG)), std::string::npos) << full.err;
    EXPECT_FALSE(fs::exists(limited));
}

// Every depth: the file has the depth asked for, and palette pictures come back exactly.
TEST_F(TilmakConvert, PicturesComeBackFromEveryDepth)
{
    struct Case {
        int bpp;
        std::uint16_t bps, spp;
        std::size_t colours; // how many of kPaletteColours the picture uses
    };
    const int w = 13, h = 5; // width not a multiple of 8 or 2: partial bytes at 1 and 4 bits
    for (const Case& c : {Case{1, 1, 1, 2}, Case{4, 4, 1, 10}, Case{8, 8, 1, 10}}) {
        SCOPED_TRACE("bpp " + std::to_string(c.bpp));
        const std::vector<Rgb> px = Pattern(w, h, c.colours);
        const fs::path in = WritePpm("in.ppm", Header(w, h), px);
        const fs::path out = Path("out-" + std::to_string(c.bpp) + ".tif");
        const RunResult r = Run({"--bpp", std::to_string(c.bpp), in.string(), out.string()});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.out.empty());
        TiffPicture pic;
        ASSERT_TRUE(ReadTiff(out.string(), pic));
        EXPECT_EQ(pic.width, w);
        EXPECT_EQ(pic.height, h);
        EXPECT_EQ(pic.bitsPerSample, c.bps);
        EXPECT_EQ(pic.samplesPerPixel, c.spp);
        for (std::size_t i = 0; i < px.size(); ++i) {
            SCOPED_TRACE("pixel (" + std::to_string(i % w) + ", " + std::to_string(i / w) + ") from the top left");
            ASSERT_EQ(RgbOf(pic.pixels[i]).r, px[i].r);
            ASSERT_EQ(RgbOf(pic.pixels[i]).g, px[i].g);
            ASSERT_EQ(RgbOf(pic.pixels[i]).b, px[i].b);
        }
    }

    // 24 bits is JPEG: close, not exact. Red rises to the right, blue falls, green rises downwards,
    // so exchanged channels or a flipped picture are off by far more than the tolerance.
    const int gw = 32, gh = 24;
    std::vector<Rgb> grad;
    for (int y = 0; y < gh; ++y)
        for (int x = 0; x < gw; ++x)
            grad.push_back(Rgb{static_cast<std::uint8_t>(x * 8), static_cast<std::uint8_t>(y * 10),
                               static_cast<std::uint8_t>(255 - x * 8)});
    const fs::path in = WritePpm("grad.ppm", Header(gw, gh), grad);
    const fs::path out = Path("out-24.tif");
    const RunResult r = Run({"--bpp", "24", in.string(), out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    TiffPicture pic;
    ASSERT_TRUE(ReadTiff(out.string(), pic));
    EXPECT_EQ(pic.bitsPerSample, 8);
    EXPECT_EQ(pic.samplesPerPixel, 3);
    ASSERT_EQ(pic.pixels.size(), grad.size());
    int worst = 0;
    for (std::size_t i = 0; i < grad.size(); ++i) {
        worst = std::max({worst, std::abs(RgbOf(pic.pixels[i]).r - grad[i].r),
                          std::abs(RgbOf(pic.pixels[i]).g - grad[i].g), std::abs(RgbOf(pic.pixels[i]).b - grad[i].b)});
    }
    EXPECT_LE(worst, 16);
}

// Comments and any whitespace between the header fields are part of the format; the pixels start
// right after the single whitespace character (or comment line) that follows the maxval.
TEST_F(TilmakConvert, HeaderCommentsAndWhitespaceAreRead)
{
    const int w = 13, h = 5;
    const std::vector<Rgb> px = Pattern(w, h, 10);
    const std::vector<std::string> headers = {
        "P6 13 5 255 ",
        "P6\n# made by hand\n13\t5\r\n# maxval follows\n255\n",
        "P6#magic\n13#width\n 5 #height\n255#pixels follow\n",
        "P6\n\n\n13\n\n5\n255\r",
    };
    for (const std::string& header : headers) {
        SCOPED_TRACE(header);
        const fs::path in = WritePpm("in.ppm", header, px);
        const fs::path out = Path("out.tif");
        const RunResult r = Run({"--bpp", "8", in.string(), out.string()});
        ASSERT_EQ(r.status, 0) << r.err;
        TiffPicture pic;
        ASSERT_TRUE(ReadTiff(out.string(), pic));
        ASSERT_EQ(pic.pixels.size(), px.size());
        for (std::size_t i = 0; i < px.size(); ++i) {
            ASSERT_EQ(RgbOf(pic.pixels[i]).r, px[i].r) << "pixel " << i;
            ASSERT_EQ(RgbOf(pic.pixels[i]).g, px[i].g) << "pixel " << i;
            ASSERT_EQ(RgbOf(pic.pixels[i]).b, px[i].b) << "pixel " << i;
        }
    }
}

TEST_F(TilmakConvert, TimingPrintsOneLineOfMilliseconds)
{
    const fs::path in = WritePpm("in.ppm", Header(64, 48), Pattern(64, 48, 10));
    const fs::path out = Path("out.tif");
    const RunResult r = Run({"--timing", "--bpp", "4", in.string(), out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::regex_match(
        r.out, std::regex(R"(convert_ms=[0-9]+\.[0-9]+ save_ms=[0-9]+\.[0-9]+ convert_cpu_ms=[0-9]+\.[0-9]+\n)")))
        << r.out;
    EXPECT_TRUE(fs::exists(out));
}

} // namespace
