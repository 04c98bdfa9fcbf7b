// The recovery folder under bad input: files of ours replaced by links, other names of other
// files, FIFOs and the like are refused without a byte of anything else read as ours or written;
// what a killed program left half-written goes at the next start; a record reaches the disk with
// the pixels it counts, and after a power cut only such a record is believed; a kept mosaic whose
// file has holes on a full disk is refused, not mapped to die at the first paste.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "capture/recoverystore.h"
#include "imaging/palettes.h"
#include "imaging/ximage.h"

namespace {

namespace fs = std::filesystem;

constexpr int kW = 300, kH = 200; // 8 bits: 60,000 bytes, 15 pages
constexpr std::size_t kVictimBytes = 64 * 1024;
constexpr char kVictimByte = char(0xAB);

// A private folder with the state folder in it and a file of someone else's beside it.
struct Sandbox {
    fs::path root;
    std::string state;
    std::string victim;
    explicit Sandbox(const char* under = "/tmp")
    {
        std::string name = std::string(under) + "/tilmak-store-XXXXXX";
        if (!mkdtemp(name.data()))
            return;
        root = name;
        state = name + "/state";
        victim = name + "/victim";
        std::ofstream(victim, std::ios::binary) << std::string(kVictimBytes, kVictimByte);
    }
    ~Sandbox()
    {
        if (!root.empty()) {
            std::error_code ec;
            fs::remove_all(root, ec);
        }
    }
    std::string In(const char* name) const { return state + "/" + name; }
    bool VictimIntact() const
    {
        std::ifstream in(victim, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return bytes == std::string(kVictimBytes, kVictimByte);
    }
};

void MakeMosaic(CxImage& image)
{
    ASSERT_TRUE(image.Create(kW, kH, 8));
    image.SetPalette(StandardPalette(8), 256);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            image.GetBits(y)[x] = std::uint8_t(1 + (x + 7 * y) % 255);
}

RecoveryState StateOf(const CxImage& image)
{
    RecoveryState s;
    s.width = image.GetWidth();
    s.height = image.GetHeight();
    s.bpp = image.GetBpp();
    s.palette.assign(image.GetPalette(), image.GetPalette() + image.GetNumColors());
    s.mapWidth = kW;
    s.mapHeight = kH;
    s.region = CRect(0, 0, 100, 80);
    s.tiles = 3;
    return s;
}

// A capture kept as a running program keeps it, left behind as a kill leaves it.
void KeepCapture(const Sandbox& box)
{
    CRecoveryStore store;
    ASSERT_TRUE(store.SetFolder(box.state));
    CxImage mosaic;
    MakeMosaic(mosaic);
    ASSERT_TRUE(store.Keep(mosaic));
    ASSERT_TRUE(store.Record(StateOf(mosaic)));
}

} // namespace

// Whatever stands at our names in place of our own plain files, the capture is refused as
// damaged, and neither taking it back nor what the user does next (New clears the mosaic, then
// the kept files are removed) touches another file.
TEST(RecoveryStore, WhatIsNotAPlainFileOfOursIsRefusedAndNothingElseIsTouched)
{
    struct Case {
        const char* what;
        const char* name; // which of our files is replaced
        std::function<void(const Sandbox&, const std::string&)> plant;
        bool needsRoot = false;
    };
    const auto replace = [](auto make) {
        return [make](const Sandbox& box, const std::string& path) {
            ASSERT_EQ(unlink(path.c_str()), 0);
            make(box, path);
        };
    };
    const Case cases[] = {
        {"a link to another file", "capture.pixels", replace([](const Sandbox& box, const std::string& p) {
             ASSERT_EQ(symlink(box.victim.c_str(), p.c_str()), 0);
         })},
        {"another name of another file", "capture.pixels",
         replace([](const Sandbox& box, const std::string& p) { ASSERT_EQ(link(box.victim.c_str(), p.c_str()), 0); })},
        {"a FIFO", "capture.pixels",
         replace([](const Sandbox&, const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); })},
        {"a folder", "capture.pixels",
         replace([](const Sandbox&, const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); })},
        {"another user's file", "capture.pixels",
         [](const Sandbox&, const std::string& p) { ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0); }, true},
        {"a FIFO", "capture.state",
         replace([](const Sandbox&, const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); })},
        {"a link to a whole record elsewhere", "capture.state",
         [](const Sandbox& box, const std::string& p) {
             const std::string elsewhere = box.root.string() + "/record";
             ASSERT_EQ(rename(p.c_str(), elsewhere.c_str()), 0);
             ASSERT_EQ(symlink(elsewhere.c_str(), p.c_str()), 0);
         }},
        {"a record cut short", "capture.state",
         [](const Sandbox&, const std::string& p) { ASSERT_EQ(truncate(p.c_str(), 30), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " is " << c.what);
        if (c.needsRoot && geteuid() != 0)
            continue; // only root can give a file away
        Sandbox box;
        ASSERT_FALSE(box.root.empty());
        KeepCapture(box);
        c.plant(box, box.In(c.name));

        CRecoveryStore store;
        ASSERT_TRUE(store.SetFolder(box.state));
        RecoveryState kept;
        // A FIFO would keep an open for reading waiting for a writer that never comes.
        auto found = std::async(std::launch::async, [&] { return store.Find(kept); });
        if (found.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            close(open(box.In(c.name).c_str(), O_WRONLY | O_NONBLOCK)); // lets it go
            FAIL() << "looking for the record hangs";
        }
        CxImage mosaic;
        bool restored = false;
        if (found.get()) {
            restored = store.Restore(kept, mosaic);
            if (restored)
                mosaic.Clear(0); // File > New
        }
        EXPECT_FALSE(restored);
        EXPECT_EQ(store.GetRefusal(), RecoveryRefusal::Damaged);
        store.Remove();
        EXPECT_TRUE(box.VictimIntact()) << "another file was written";
    }
}

// Links planted at the names a running program writes its new files under are replaced, not
// written through.
TEST(RecoveryStore, NewFilesAreNeverWrittenThroughALinkAtTheirName)
{
    Sandbox box;
    ASSERT_FALSE(box.root.empty());
    CRecoveryStore store;
    ASSERT_TRUE(store.SetFolder(box.state));
    for (const char* name : {"capture.pixels.new", "capture.state.new"})
        ASSERT_EQ(symlink(box.victim.c_str(), box.In(name).c_str()), 0);
    CxImage mosaic;
    MakeMosaic(mosaic);
    ASSERT_TRUE(store.Keep(mosaic));
    ASSERT_TRUE(store.Record(StateOf(mosaic)));
    EXPECT_TRUE(box.VictimIntact());
    RecoveryState kept;
    EXPECT_TRUE(store.Find(kept));
    EXPECT_EQ(kept.tiles, 3);
}

// A program killed while it copied a mosaic into the folder, or between the copy and its first
// record, leaves files no record describes; they can be gigabytes, and the next start removes
// them. A kept capture stays.
TEST(RecoveryStore, WhatAKilledProgramLeftHalfWrittenGoesAtTheNextStart)
{
    for (const bool withRecord : {false, true}) {
        SCOPED_TRACE(withRecord ? "a capture kept beside them" : "no record");
        Sandbox box;
        ASSERT_FALSE(box.root.empty());
        if (withRecord) {
            KeepCapture(box);
        } else {
            ASSERT_TRUE(fs::create_directory(box.state));
            std::ofstream(box.In("capture.pixels")) << "pixels";
        }
        std::ofstream(box.In("capture.pixels.new")).flush();
        ASSERT_EQ(truncate(box.In("capture.pixels.new").c_str(), off_t(1) << 30), 0);
        std::ofstream(box.In("capture.state.new")) << "tilmak-capture 2\n";
        std::ofstream(box.In("capture.durable.new")) << "tilmak-capture 2\n";

        CRecoveryStore store;
        ASSERT_TRUE(store.SetFolder(box.state));
        EXPECT_FALSE(fs::exists(box.In("capture.pixels.new")));
        EXPECT_FALSE(fs::exists(box.In("capture.state.new")));
        EXPECT_FALSE(fs::exists(box.In("capture.durable.new")));
        EXPECT_EQ(fs::exists(box.In("capture.pixels")), withRecord);
        RecoveryState kept;
        EXPECT_EQ(store.Find(kept), withRecord);
    }
}

// Each record reaches the disk after the pixels it counts: once it has, none of their pages is
// still dirty in memory (the kernel's own writeback, which a power cut can beat, comes only
// within half a minute). The pages' state is the kernel's, readable by root only.
TEST(RecoveryStore, ARecordReachesTheDiskWithThePixelsItCounts)
{
    // Dirty pages among the mapped len bytes at p, or -1 where the kernel does not say.
    const auto dirtyPages = [](const void* p, std::size_t len) {
        const int map = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
        const int flags = open("/proc/kpageflags", O_RDONLY | O_CLOEXEC);
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        long dirty = map >= 0 && flags >= 0 ? 0 : -1;
        for (std::size_t at = 0; dirty >= 0 && at < len; at += page) {
            const auto addr = reinterpret_cast<std::uintptr_t>(p) + at;
            std::uint64_t entry = 0, bits = 0;
            const std::uint64_t pfnMask = (std::uint64_t(1) << 55) - 1;
            if (pread(map, &entry, 8, off_t(addr / page * 8)) != 8 || !(entry >> 63) || (entry & pfnMask) == 0 ||
                pread(flags, &bits, 8, off_t((entry & pfnMask) * 8)) != 8)
                dirty = -1;
            else
                dirty += (bits >> 4) & 1; // KPF_DIRTY
        }
        for (int fd : {map, flags})
            if (fd >= 0)
                close(fd);
        return dirty;
    };
    // Not on a file system in memory, which has no disk to reach.
    Sandbox box(".");
    ASSERT_FALSE(box.root.empty());
    CRecoveryStore store;
    ASSERT_TRUE(store.SetFolder(box.state));
    CxImage mosaic;
    MakeMosaic(mosaic);
    ASSERT_TRUE(store.Keep(mosaic));
    // Tiles pasted, then the record that counts them.
    std::memset(mosaic.GetBits(0), 0x5A, mosaic.GetSize());
    if (dirtyPages(mosaic.GetBits(0), mosaic.GetSize()) <= 0)
        GTEST_SKIP() << "the kernel does not tell this process which pages are dirty (root only)";
    ASSERT_TRUE(store.Record(StateOf(mosaic)));
    store.WaitUntilDurable();
    EXPECT_EQ(dirtyPages(mosaic.GetBits(0), mosaic.GetSize()), 0) << "pixels counted are not on the disk";

    const int fd = open(box.In("capture.durable").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    struct stat st {};
    ASSERT_EQ(fstat(fd, &st), 0);
    void* record = mmap(nullptr, std::size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    ASSERT_NE(record, MAP_FAILED);
    volatile char first = *static_cast<const char*>(record); // present, so the kernel tells
    (void)first;
    EXPECT_EQ(dirtyPages(record, std::size_t(st.st_size)), 0) << "the record is not on the disk";
    munmap(record, std::size_t(st.st_size));
}

// After a kill the latest record holds, as the kernel still writes out what the program did not;
// after the system started again (a power cut) only the record that reached the disk does.
TEST(RecoveryStore, AfterThePowerWentOnlyWhatReachedTheDiskCounts)
{
    struct Case {
        const char* what;
        std::function<void(std::string&)> edit; // of the latest record's text
        bool keepDurable;
        int tiles; // found; 0: nothing, refused as damaged
    };
    const auto otherBoot = [](std::string& text) {
        const std::size_t at = text.find("boot ") + 5;
        text.replace(at, text.find('\n', at) - at, "00000000-0000-0000-0000-000000000000");
    };
    const Case cases[] = {
        {"killed", [](std::string&) {}, true, 5},
        {"the system started again", otherBoot, true, 3},
        {"the system started again before any record reached the disk", otherBoot, false, 0},
        {"a record of the first form, which says nothing of the system",
         [](std::string& text) { text.replace(0, text.find("size"), "tilmak-capture 1\n"); }, true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sandbox box;
        ASSERT_FALSE(box.root.empty());
        {
            CRecoveryStore store;
            ASSERT_TRUE(store.SetFolder(box.state));
            CxImage mosaic;
            MakeMosaic(mosaic);
            ASSERT_TRUE(store.Keep(mosaic));
            RecoveryState s = StateOf(mosaic);
            ASSERT_TRUE(store.Record(s));
            store.WaitUntilDurable();
            // The last record, cut off from the disk by the power.
            CRecoveryStore::SetDurable(false);
            s.tiles = 5;
            ASSERT_TRUE(store.Record(s));
            CRecoveryStore::SetDurable(true);
        }
        std::string text;
        {
            std::ifstream in(box.In("capture.state"));
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        c.edit(text);
        std::ofstream(box.In("capture.state"), std::ios::trunc) << text;
        if (!c.keepDurable)
            ASSERT_EQ(unlink(box.In("capture.durable").c_str()), 0);

        CRecoveryStore store;
        ASSERT_TRUE(store.SetFolder(box.state));
        RecoveryState kept;
        EXPECT_EQ(store.Find(kept), c.tiles != 0);
        if (c.tiles) {
            EXPECT_EQ(kept.tiles, c.tiles);
            CxImage mosaic;
            EXPECT_TRUE(store.Restore(kept, mosaic));
        } else {
            EXPECT_EQ(store.GetRefusal(), RecoveryRefusal::Damaged);
        }
    }
}

// A kept mosaic's file with holes (sparse) on a full disk: the first paste into a hole would kill
// the program (SIGBUS), so the space is reserved when it is taken back, and on a full disk it is
// refused as such; the capture stays for a start with room. On a small file system of a mount
// namespace of its own, in a child.
TEST(RecoveryStore, ASparseMosaicOnAFullDiskIsRefusedNotMapped)
{
    Sandbox box;
    ASSERT_FALSE(box.root.empty());
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const uid_t uid = geteuid();
        if (unshare(CLONE_NEWNS) != 0) {
            if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                _exit(77);
            std::ofstream("/proc/self/uid_map") << uid << ' ' << uid << " 1\n";
        }
        const std::string disk = box.root.string() + "/disk";
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 || mkdir(disk.c_str(), 0700) != 0 ||
            mount("tilmak-test", disk.c_str(), "tmpfs", 0, "size=4m,mode=0700") != 0)
            _exit(77);
        const std::string state = disk + "/state";
        {
            CRecoveryStore store;
            CxImage mosaic;
            MakeMosaic(mosaic);
            if (!store.SetFolder(state) || !store.Keep(mosaic) || !store.Record(StateOf(mosaic)))
                _exit(10);
        }
        // The pixels' file loses its pages (as a copy that skipped them or another tool may
        // leave it), and the disk fills up.
        if (truncate((state + "/capture.pixels").c_str(), 0) != 0 ||
            truncate((state + "/capture.pixels").c_str(), 61440) != 0)
            _exit(11);
        {
            std::ofstream fill(disk + "/fill", std::ios::binary);
            const std::string block(4096, 'x');
            while (fill.write(block.data(), block.size()) && fill.flush()) {
            }
        }
        CRecoveryStore store;
        RecoveryState kept;
        if (!store.SetFolder(state) || !store.Find(kept))
            _exit(12);
        CxImage mosaic;
        if (store.Restore(kept, mosaic)) {
            std::memset(mosaic.GetBits(0), 1, mosaic.GetSize()); // the first paste
            _exit(13);
        }
        if (store.GetRefusal() != RecoveryRefusal::DiskFull)
            _exit(14);
        store.Remove(); // discarding does nothing: the capture waits for room
        if (access((state + "/capture.pixels").c_str(), F_OK) != 0 || access((state + "/capture.state").c_str(), F_OK))
            _exit(15);
        // With room again, the next start takes it back.
        unlink((disk + "/fill").c_str());
        CRecoveryStore later;
        if (!later.SetFolder(state) || !later.Find(kept) || !later.Restore(kept, mosaic))
            _exit(16);
        std::memset(mosaic.GetBits(0), 1, mosaic.GetSize());
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no mount namespace for a small file system";
    ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "see the exit codes in the child";
}
