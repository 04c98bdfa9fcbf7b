// Where an image's pixels live: the rule for a scratch file, and an image in a file that behaves
// as one in memory and leaves nothing in the folder.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "imaging/pixelmemory.h"
#include "imaging/ximage.h"

namespace {

constexpr std::size_t MiB = std::size_t(1) << 20;

int CountEntries(const std::string& folder)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return -1;
    int n = 0;
    while (const dirent* e = readdir(dir))
        n += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
    closedir(dir);
    return n;
}

struct ScratchFolder {
    std::string path;
    ScratchFolder()
    {
        char name[] = "/tmp/tilmak-pixels-XXXXXX";
        path = mkdtemp(name) ? std::string(name) : std::string();
        SetPixelScratchFolder(path);
    }
    ~ScratchFolder()
    {
        SetPixelScratchFolder(std::string());
        SetPixelFileThreshold(0);
        rmdir(path.c_str());
    }
};

TEST(PixelMemory, AFileOnlyPastHalfOfTheAvailableMemory)
{
    struct Case {
        std::size_t bytes, available;
        bool file;
    };
    const Case cases[] = {
        {100 * MiB, 1000 * MiB, false},   {500 * MiB, 1000 * MiB, false}, // exactly half still fits
        {501 * MiB, 1000 * MiB, true},    {10000 * MiB, 20000 * MiB, false},
        {10000 * MiB, 12000 * MiB, true}, {10000 * MiB, 0, false}, // nothing known: memory, the refusal decides
    };
    for (const Case& c : cases)
        EXPECT_EQ(WantsPixelFile(c.bytes, c.available), c.file) << c.bytes / MiB << " of " << c.available / MiB;
}

TEST(PixelMemory, AnImageInAFileIsTheSameImageAndLeavesNoFileBehind)
{
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path.empty());
    SetPixelFileThreshold(32 * MiB);

    CxImage inFile, inMemory;
    SetPixelScratchFolder(std::string());
    ASSERT_TRUE(inMemory.Create(9000, 5000, 8));
    SetPixelScratchFolder(scratch.path);
    ASSERT_TRUE(inFile.Create(9000, 5000, 8));
    EXPECT_EQ(inMemory.GetBacking(), PixelBacking::Anonymous);
    ASSERT_EQ(inFile.GetBacking(), PixelBacking::File);
    EXPECT_EQ(CountEntries(scratch.path), 0); // the file has no name

    // Black to begin with, written as any image, cleared back to black, copied deep.
    CxImage tile;
    ASSERT_TRUE(tile.Create(700, 300, 8));
    for (std::int64_t y = 0; y < 300; ++y)
        for (std::int64_t x = 0; x < 700; ++x)
            tile.SetPixelIndex(x, y, std::uint8_t(1 + (x * 7 + y * 3) % 250));
    for (CxImage* img : {&inFile, &inMemory}) {
        EXPECT_EQ(img->GetPixelIndex(8999, 4999), 0);
        img->MixFrom(tile, 8500, 4800); // partly outside
        img->MixFrom(tile, 100, 100);
    }
    ASSERT_EQ(std::memcmp(inFile.GetBits(0), inMemory.GetBits(0), inFile.GetSize()), 0);
    const CxImage copy(inFile);
    ASSERT_TRUE(copy.IsValid());
    EXPECT_EQ(std::memcmp(copy.GetBits(0), inMemory.GetBits(0), copy.GetSize()), 0);
    ASSERT_TRUE(inFile.Expand(9100, 5100, RGBQUAD{0, 0, 0, 0}));
    EXPECT_EQ(inFile.GetBacking(), PixelBacking::File);
    EXPECT_EQ(inFile.GetPixelIndex(150, 150), tile.GetPixelIndex(100, 100));
    inFile.Clear(0);
    EXPECT_EQ(inFile.GetPixelIndex(150, 150), 0);
    EXPECT_EQ(inFile.GetPixelIndex(8599, 4899), 0);
    inFile.Destroy();
    EXPECT_EQ(CountEntries(scratch.path), 0);
}

TEST(PixelMemory, WithoutAScratchFolderNeverAFile)
{
    SetPixelScratchFolder(std::string());
    SetPixelFileThreshold(1);
    CxImage img;
    ASSERT_TRUE(img.Create(8000, 8000, 8));
    EXPECT_EQ(img.GetBacking(), PixelBacking::Anonymous);
    CxImage small;
    ASSERT_TRUE(small.Create(100, 100, 24));
    EXPECT_EQ(small.GetBacking(), PixelBacking::Heap);
    SetPixelFileThreshold(0);
}

} // namespace
