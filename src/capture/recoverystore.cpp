#include "capture/recoverystore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <system_error>

#include "imaging/pixelmemory.h"
#include "imaging/ximage.h"

namespace {

constexpr const char* kPixels = "capture.pixels";
constexpr const char* kRecord = "capture.state";
constexpr const char* kDurable = "capture.durable"; // the record that reached the disk
// Written whole under these names, then renamed over the others: what a kill leaves of them is
// removed at the next start.
constexpr const char* kFreshPixels = "capture.pixels.new";
constexpr const char* kFreshRecord = "capture.state.new";
constexpr const char* kFreshDurable = "capture.durable.new";
// Records reach the disk at most this often. Each time, the pages pasted since go to the disk and
// the next paste into any of them costs a fault again; at every tile that doubled a tile's time.
// A power cut then loses at most the last seconds' tiles, which a continued capture grabs again.
constexpr auto kDurableInterval = std::chrono::seconds(2);
// No record is near this long: a longer file is not one of ours.
constexpr std::size_t kMaxRecordBytes = 64 * 1024;

std::atomic<bool> g_durable{true};

// One of our files in the folder dir (on file system device), or -1. Never through a link and
// never waiting (opening a FIFO would wait for a writer); only a plain file of the user's own with
// no other name, so no file elsewhere is ever read, written or mapped as ours. *pMissing: there
// is no such file at all.
int OpenOwnFile(int dir, unsigned long device, const char* name, int flags, bool* pMissing = nullptr)
{
    const int fd = openat(dir, name, flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (pMissing)
        *pMissing = fd < 0 && errno == ENOENT;
    if (fd < 0)
        return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != geteuid() ||
        static_cast<unsigned long>(st.st_dev) != device) {
        close(fd);
        return -1;
    }
    return fd;
}

// A file of ours made anew in dir: whatever had its name goes first, and the name is taken only
// if nothing took it since, so no link planted there is followed.
int CreateOwnFile(int dir, const char* name, int flags)
{
    unlinkat(dir, name, 0);
    return openat(dir, name, flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
}

bool WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The whole of a small file; false when it cannot be read or is too long to be a record.
bool ReadSmallFile(int fd, std::string& text)
{
    char buffer[4096];
    text.clear();
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > kMaxRecordBytes)
            return false;
    }
}

// This run of the system: it changes when the system starts again, after a power cut as after any
// other end; "-" where the system does not tell.
const std::string& CurrentBoot()
{
    static const std::string boot = [] {
        std::string id;
        std::FILE* f = std::fopen("/proc/sys/kernel/random/boot_id", "r");
        char line[64] = {};
        if (f && std::fgets(line, sizeof line, f))
            id = line;
        if (f)
            std::fclose(f);
        while (!id.empty() && (id.back() == '\n' || id.back() == ' '))
            id.pop_back();
        return id.empty() || id.find(' ') != std::string::npos ? std::string("-") : id;
    }();
    return boot;
}

// The bytes of an image of the record's size and depth, as the image keeps them.
std::size_t ImageBytes(const RecoveryState& s)
{
    const auto stride = static_cast<std::size_t>((s.width * std::int64_t(s.bpp) + 31) / 32 * 4);
    return stride * static_cast<std::size_t>(s.height);
}

} // namespace

std::string FormatRecoveryState(const RecoveryState& s)
{
    std::ostringstream out;
    out << "tilmak-capture 2\n"
        << "boot " << (s.boot.empty() ? "-" : s.boot) << '\n'
        << "size " << s.width << ' ' << s.height << ' ' << s.bpp << '\n'
        << "map " << s.mapWidth << ' ' << s.mapHeight << '\n'
        << "region " << s.region.left << ' ' << s.region.top << ' ' << s.region.right << ' ' << s.region.bottom << '\n'
        << "position " << s.posX << ' ' << s.posY << ' ' << s.direction << ' ' << s.pendingDir << '\n'
        << "tiles " << s.tiles << '\n'
        << "palette " << s.palette.size();
    char hex[8];
    for (const RGBQUAD& c : s.palette) {
        std::snprintf(hex, sizeof hex, " %02x%02x%02x", c.rgbRed, c.rgbGreen, c.rgbBlue);
        out << hex;
    }
    out << "\nend\n";
    return out.str();
}

bool ParseRecoveryState(const std::string& text, RecoveryState& s)
{
    std::istringstream in(text);
    std::string word;
    int version = 0;
    if (!(in >> word >> version) || word != "tilmak-capture" || (version != 1 && version != 2))
        return false;
    RecoveryState r;
    if (version >= 2 && (!(in >> word >> r.boot) || word != "boot"))
        return false;
    std::size_t colours = 0;
    if (!(in >> word >> r.width >> r.height >> r.bpp) || word != "size")
        return false;
    if (!(in >> word >> r.mapWidth >> r.mapHeight) || word != "map")
        return false;
    if (!(in >> word >> r.region.left >> r.region.top >> r.region.right >> r.region.bottom) || word != "region")
        return false;
    if (!(in >> word >> r.posX >> r.posY >> r.direction >> r.pendingDir) || word != "position")
        return false;
    if (!(in >> word >> r.tiles) || word != "tiles")
        return false;
    if (!(in >> word >> colours) || word != "palette" || colours > 256)
        return false;
    for (std::size_t i = 0; i < colours; ++i) {
        unsigned long v = 0;
        if (!(in >> word) || word.size() != 6)
            return false;
        char* end = nullptr;
        v = std::strtoul(word.c_str(), &end, 16);
        if (*end)
            return false;
        r.palette.push_back(RGBQUAD{std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), 0});
    }
    // The last line is written last: a record cut short is no record.
    if (!(in >> word) || word != "end")
        return false;
    const bool depthOk = r.bpp == 1 || r.bpp == 4 || r.bpp == 8 || r.bpp == 24;
    if (!depthOk || r.width <= 0 || r.height <= 0 || r.width > CxImage::kMaxSide || r.height > CxImage::kMaxSide ||
        (r.bpp <= 8) != !r.palette.empty())
        return false;
    s = std::move(r);
    return true;
}

CRecoveryStore::~CRecoveryStore()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_wake.notify_all();
    // What is on its way still gets there: the program may end right after its last record.
    if (m_syncer.joinable())
        m_syncer.join();
    Close();
}

void CRecoveryStore::Close()
{
    for (int* fd : {&m_nLock, &m_nDir, &m_nPixels}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
    Forget();
}

void CRecoveryStore::Forget()
{
    m_pKept = nullptr;
    m_nKeptBytes = 0;
    ++m_nGeneration;
    if (m_pending) {
        close(m_pending->nPixels);
        close(m_pending->nDir);
        m_pending.reset();
    }
}

std::string CRecoveryStore::DefaultFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/')
        return std::string(state) + "/tilmak";
    const char* home = std::getenv("HOME");
    if (home && home[0])
        return std::string(home) + "/.local/state/tilmak";
    return std::string();
}

void CRecoveryStore::SetDurable(bool bDurable)
{
    g_durable = bDurable;
}

bool CRecoveryStore::IsOn() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nLock >= 0;
}

RecoveryRefusal CRecoveryStore::GetRefusal() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_refusal;
}

bool CRecoveryStore::SetFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    Close();
    m_refusal = RecoveryRefusal::None;
    if (folder.empty() || !MakePrivateFolder(folder))
        return false;
    // A folder others may write in is no place for files we map and trust.
    m_nDir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    if (m_nDir < 0 || fstat(m_nDir, &st) != 0 || st.st_uid != geteuid() || (st.st_mode & 022) != 0) {
        Close();
        return false;
    }
    m_nDevice = static_cast<unsigned long>(st.st_dev);
    // Held until the program ends, however it ends.
    const int fd = openat(m_nDir, "capture.lock", O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        Close();
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        Close();
        return false;
    }
    m_nLock = fd;
    // What a program killed while writing left: a copy of a mosaic can take gigabytes.
    for (const char* name : {kFreshPixels, kFreshRecord, kFreshDurable})
        unlinkat(m_nDir, name, 0);
    const auto missing = [this](const char* name) {
        return faccessat(m_nDir, name, F_OK, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
    };
    if (missing(kRecord) && missing(kDurable))
        unlinkat(m_nDir, kPixels, 0); // pixels no record describes
    if (!m_syncer.joinable()) {
        try {
            m_syncer = std::thread([this] { SyncLoop(); });
        } catch (const std::system_error&) {
            // No thread: records reach the disk when the kernel writes them.
        }
    }
    return true;
}

bool CRecoveryStore::IsKeptLocked(const CxImage& image) const
{
    return m_nLock >= 0 && m_pKept && image.IsValid() && image.GetBits(0) == m_pKept && image.GetSize() == m_nKeptBytes;
}

bool CRecoveryStore::IsKept(const CxImage& image) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return IsKeptLocked(image);
}

bool CRecoveryStore::Keep(CxImage& image)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_nLock < 0 || !image.IsValid())
        return false;
    if (IsKeptLocked(image))
        return true;
    const int fd = CreateOwnFile(m_nDir, kFreshPixels, O_RDWR);
    const int sync = fd >= 0 ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    if (sync < 0 || !image.MoveToFile(fd)) {
        if (sync >= 0)
            close(sync);
        else if (fd >= 0)
            close(fd);
        unlinkat(m_nDir, kFreshPixels, 0);
        return false;
    }
    // The records of the pixels these replace would describe them wrongly from now on.
    Forget();
    unlinkat(m_nDir, kRecord, 0);
    unlinkat(m_nDir, kDurable, 0);
    if (renameat(m_nDir, kFreshPixels, m_nDir, kPixels) != 0) {
        // The image keeps its pixels in the file, which goes with them.
        close(sync);
        unlinkat(m_nDir, kFreshPixels, 0);
        return false;
    }
    if (m_nPixels >= 0)
        close(m_nPixels);
    m_nPixels = sync;
    m_pKept = image.GetBits(0);
    m_nKeptBytes = image.GetSize();
    return true;
}

bool CRecoveryStore::Record(const RecoveryState& state)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_nLock < 0 || m_nPixels < 0)
        return false;
    RecoveryState stamped = state;
    stamped.boot = CurrentBoot();
    const std::string text = FormatRecoveryState(stamped);
    const int fd = CreateOwnFile(m_nDir, kFreshRecord, O_WRONLY);
    if (fd < 0)
        return false;
    const bool written = WriteAll(fd, text);
    close(fd);
    // The old record stays whole until the new one takes its place.
    if (!written || renameat(m_nDir, kFreshRecord, m_nDir, kRecord) != 0) {
        unlinkat(m_nDir, kFreshRecord, 0);
        return false;
    }
    if (!g_durable || !m_syncer.joinable())
        return true;
    DurableJob job{text, fcntl(m_nPixels, F_DUPFD_CLOEXEC, 0), fcntl(m_nDir, F_DUPFD_CLOEXEC, 0), m_nGeneration};
    if (job.nPixels < 0 || job.nDir < 0) {
        for (int f : {job.nPixels, job.nDir})
            if (f >= 0)
                close(f);
        return true; // kept for a kill all the same
    }
    if (m_pending) {
        close(m_pending->nPixels);
        close(m_pending->nDir);
    }
    m_pending = std::move(job);
    lock.unlock();
    m_wake.notify_one();
    return true;
}

void CRecoveryStore::WaitUntilDurable()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_bHurry = true;
    m_wake.notify_all();
    m_done.wait(lock, [this] { return !m_pending && !m_bSyncing; });
    m_bHurry = false;
}

void CRecoveryStore::SyncLoop()
{
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
    std::unique_lock<std::mutex> lock(m_mutex);
    auto next = std::chrono::steady_clock::now();
    for (;;) {
        m_wake.wait(lock, [this] { return m_bStop || m_pending; });
        if (!m_pending)
            return; // stopped, nothing left
        // Records that come meanwhile replace the one waiting.
        m_wake.wait_until(lock, next, [this] { return m_bStop || m_bHurry || !m_pending; });
        if (!m_pending)
            continue; // forgotten meanwhile
        next = std::chrono::steady_clock::now() + kDurableInterval;
        DurableJob job = std::move(*m_pending);
        m_pending.reset();
        m_bSyncing = true;
        lock.unlock();
        // The pixels first: the record must never reach the disk ahead of the tiles it counts.
        bool ok = fdatasync(job.nPixels) == 0;
        const int fd = ok ? CreateOwnFile(job.nDir, kFreshDurable, O_WRONLY) : -1;
        ok = fd >= 0 && WriteAll(fd, job.text) && fsync(fd) == 0;
        if (fd >= 0)
            close(fd);
        lock.lock();
        // Only for the files kept now: a record of pixels removed or replaced meanwhile goes.
        if (ok && job.generation == m_nGeneration)
            ok = renameat(job.nDir, kFreshDurable, job.nDir, kDurable) == 0;
        else
            ok = false;
        if (!ok)
            unlinkat(job.nDir, kFreshDurable, 0);
        lock.unlock();
        if (ok)
            fsync(job.nDir); // the new name, with the folder
        close(job.nPixels);
        close(job.nDir);
        lock.lock();
        m_bSyncing = false;
        m_done.notify_all();
    }
}

void CRecoveryStore::Remove()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_nLock < 0)
        return;
    Forget();
    for (const char* name : {kRecord, kDurable, kPixels, kFreshRecord, kFreshDurable, kFreshPixels})
        unlinkat(m_nDir, name, 0);
    if (m_nPixels >= 0)
        close(m_nPixels);
    m_nPixels = -1;
}

bool CRecoveryStore::ReadRecord(const char* name, RecoveryState& state, bool& bThere) const
{
    bool missing = false;
    const int fd = OpenOwnFile(m_nDir, m_nDevice, name, O_RDONLY, &missing);
    bThere = !missing;
    if (fd < 0)
        return false;
    std::string text;
    const bool ok = ReadSmallFile(fd, text) && ParseRecoveryState(text, state);
    close(fd);
    return ok;
}

bool CRecoveryStore::Find(RecoveryState& state) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Refuse(RecoveryRefusal::None);
    if (m_nLock < 0)
        return false;
    bool recordThere = false, durableThere = false;
    RecoveryState latest, durable;
    const bool latestRead = ReadRecord(kRecord, latest, recordThere);
    if (recordThere && !latestRead) {
        // Not one of ours, or not whole: an older record would put the walk where the map
        // program no longer stands.
        Refuse(RecoveryRefusal::Damaged);
        return false;
    }
    // Written in this run of the system (or by a program that did not say when), the latest
    // record holds: what the program did not write out itself, the kernel still will.
    if (latestRead && latest.boot != "-" && (latest.boot.empty() || latest.boot == CurrentBoot())) {
        state = latest;
        return true;
    }
    // The system has started again since: only what reached the disk counts.
    if (ReadRecord(kDurable, durable, durableThere)) {
        state = durable;
        return true;
    }
    if (recordThere || durableThere)
        Refuse(RecoveryRefusal::Damaged);
    return false;
}

bool CRecoveryStore::Restore(const RecoveryState& state, CxImage& image)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Refuse(RecoveryRefusal::Damaged);
    if (m_nLock < 0 || state.width <= 0 || state.height <= 0)
        return false;
    const int fd = OpenOwnFile(m_nDir, m_nDevice, kPixels, O_RDWR);
    if (fd < 0)
        return false;
    const std::size_t mapped = PixelFileBytes(ImageBytes(state));
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) < mapped) {
        close(fd);
        return false;
    }
    // Pages the file lacks would be given disk space by the first paste that writes them; on a
    // full disk that write cannot fail as a call does, it kills the program. So the space is taken
    // now, where it can be refused, as for a new mosaic.
    if (fallocate(fd, 0, 0, static_cast<off_t>(mapped)) != 0 && errno != EOPNOTSUPP && errno != ENOSYS) {
        const int error = errno;
        close(fd);
        if (error == ENOSPC || error == EDQUOT) {
            // Kept for a start with room: this run keeps nothing, and removes nothing.
            Refuse(RecoveryRefusal::DiskFull);
            Close();
        }
        return false;
    }
    const int sync = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (sync < 0) {
        close(fd);
        return false;
    }
    if (!image.AttachFile(fd, state.width, state.height, state.bpp)) {
        close(sync);
        return false;
    }
    if (!state.palette.empty())
        image.SetPalette(state.palette.data(), static_cast<std::uint32_t>(state.palette.size()));
    if (m_nPixels >= 0)
        close(m_nPixels);
    m_nPixels = sync;
    m_pKept = image.GetBits(0);
    m_nKeptBytes = image.GetSize();
    Refuse(RecoveryRefusal::None);
    return true;
}
