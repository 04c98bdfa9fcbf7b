#include "capture/recoverystore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "imaging/pixelmemory.h"
#include "imaging/ximage.h"

namespace {

// The whole of a small file; false when it cannot be read.
bool ReadSmallFile(const std::string& path, std::string& text)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    char buffer[4096];
    std::size_t n = 0;
    text.clear();
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && text.size() < (1u << 20))
        text.append(buffer, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

} // namespace

std::string FormatRecoveryState(const RecoveryState& s)
{
    std::ostringstream out;
    out << "tilmak-capture 1\n"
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
    if (!(in >> word >> version) || word != "tilmak-capture" || version != 1)
        return false;
    RecoveryState r;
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
    if (m_nLock >= 0)
        close(m_nLock);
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

bool CRecoveryStore::SetFolder(const std::string& folder)
{
    if (m_nLock >= 0)
        close(m_nLock);
    m_nLock = -1;
    m_folder = folder;
    m_pKept = nullptr;
    m_nKeptBytes = 0;
    if (folder.empty() || !MakePrivateFolder(folder))
        return false;
    // Held until the program ends, however it ends.
    const int fd = open((folder + "/capture.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    m_nLock = fd;
    return true;
}

bool CRecoveryStore::IsKept(const CxImage& image) const
{
    return IsOn() && m_pKept && image.IsValid() && image.GetBits(0) == m_pKept && image.GetSize() == m_nKeptBytes;
}

bool CRecoveryStore::Keep(CxImage& image)
{
    if (!IsOn() || !image.IsValid())
        return false;
    if (IsKept(image))
        return true;
    if (!image.MoveToFile(PixelsPath()))
        return false;
    m_pKept = image.GetBits(0);
    m_nKeptBytes = image.GetSize();
    return true;
}

bool CRecoveryStore::Record(const RecoveryState& state)
{
    if (!IsOn())
        return false;
    const std::string text = FormatRecoveryState(state);
    const std::string fresh = RecordPath() + ".new";
    const int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    // The old record stays whole until the new one takes its place.
    return written && std::rename(fresh.c_str(), RecordPath().c_str()) == 0;
}

void CRecoveryStore::Remove()
{
    if (!IsOn())
        return;
    unlink(RecordPath().c_str());
    unlink(PixelsPath().c_str());
    m_pKept = nullptr;
    m_nKeptBytes = 0;
}

bool CRecoveryStore::Find(RecoveryState& state) const
{
    std::string text;
    return IsOn() && ReadSmallFile(RecordPath(), text) && ParseRecoveryState(text, state);
}

bool CRecoveryStore::Restore(const RecoveryState& state, CxImage& image)
{
    if (!IsOn() || !image.AttachFile(PixelsPath(), state.width, state.height, state.bpp))
        return false;
    if (!state.palette.empty())
        image.SetPalette(state.palette.data(), static_cast<std::uint32_t>(state.palette.size()));
    m_pKept = image.GetBits(0);
    m_nKeptBytes = image.GetSize();
    return true;
}
