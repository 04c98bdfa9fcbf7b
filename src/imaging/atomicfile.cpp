#include "imaging/atomicfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<bool> g_unnamedAllowed{true};

std::string ResolveTarget(const char* filename)
{
    std::string target = filename;
    struct stat st {};
    if (lstat(filename, &st) == 0 && S_ISLNK(st.st_mode)) {
        // Replace the file the link points to, not the link.
        if (char* real = realpath(filename, nullptr)) {
            target = real;
            std::free(real);
        }
    }
    return target;
}

// The errors with which open(O_TMPFILE) says the filesystem (or the kernel) cannot make unnamed
// files, as against the errors a named file would meet as well.
bool TmpfileUnsupported(int err)
{
    return err == EOPNOTSUPP || err == EISDIR || err == EINVAL || err == ENOSYS;
}

// A name for the hidden temporary file beside the target that no other file is likely to have.
std::string TemporaryName(const std::string& dir, const std::string& base, unsigned attempt)
{
    static std::atomic<unsigned> counter{0};
    const auto now = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%06llx",
                  (now ^ (static_cast<unsigned long long>(getpid()) << 20) ^ (counter++ * 2654435761u) ^ attempt) &
                      0xFFFFFF);
    return dir + "." + base + "." + suffix;
}

} // namespace

void CAtomicFile::SetUnnamedAllowed(bool allowed)
{
    g_unnamedAllowed = allowed;
}

CAtomicFile::~CAtomicFile()
{
    Abort();
}

bool CAtomicFile::SetFailure(const char* what, const std::string& path)
{
    const int err = errno;
    Fail(err, std::string(what) + " " + path + ": " + std::strerror(err));
    return false;
}

void CAtomicFile::Fail(int errnum, const std::string& reason)
{
    if (m_errno != 0 || !m_reason.empty())
        return; // the first failure is the one that explains the others
    m_errno = errnum;
    m_reason = reason;
}

bool CAtomicFile::Open(const char* target)
{
    Abort();
    m_errno = 0;
    m_reason.clear();
    m_target = ResolveTarget(target);
    const std::size_t slash = m_target.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : m_target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
    const std::string folder = dir.empty() ? std::string(".") : dir;

    // An unnamed file is named later through /proc; without it there is no way to.
    if (g_unnamedAllowed && access("/proc/self/fd", X_OK) == 0) {
        m_fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (m_fd >= 0)
            m_unnamed = true;
        else if (!TmpfileUnsupported(errno))
            return SetFailure("cannot create a file in", folder);
    }
    if (m_fd < 0) {
        m_tmp = dir + "." + base + ".XXXXXX";
        m_fd = mkostemp(m_tmp.data(), O_CLOEXEC);
        if (m_fd < 0) {
            m_tmp.clear();
            return SetFailure("cannot create a file in", folder);
        }
    }
    struct stat old {};
    if (stat(m_target.c_str(), &old) == 0) {
        fchmod(m_fd, old.st_mode & 07777);
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(m_fd, 0666 & ~mask);
    }
    return true;
}

bool CAtomicFile::Commit()
{
    if (m_fd < 0)
        return false;
    if (fsync(m_fd) != 0) {
        SetFailure("cannot write", m_target);
        Abort();
        return false;
    }
    if (m_unnamed) {
        const std::size_t slash = m_target.rfind('/');
        const std::string dir = slash == std::string::npos ? std::string() : m_target.substr(0, slash + 1);
        const std::string base = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
        const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
        for (unsigned attempt = 0; attempt < 100; ++attempt) {
            std::string name = TemporaryName(dir, base, attempt);
            if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                m_tmp = std::move(name);
                break;
            }
            if (errno != EEXIST) {
                SetFailure("cannot give a name to the new file beside", m_target);
                Abort();
                return false;
            }
        }
        if (m_tmp.empty()) {
            errno = EEXIST;
            SetFailure("cannot give a name to the new file beside", m_target);
            Abort();
            return false;
        }
    }
    const int fd = m_fd;
    m_fd = -1;
    if (close(fd) != 0) {
        SetFailure("cannot write", m_target);
        Abort();
        return false;
    }
    if (rename(m_tmp.c_str(), m_target.c_str()) != 0) {
        SetFailure("cannot replace", m_target);
        Abort();
        return false;
    }
    m_tmp.clear();
    m_unnamed = false;
    return true;
}

void CAtomicFile::Abort()
{
    const int saved = errno;
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    if (!m_tmp.empty())
        unlink(m_tmp.c_str());
    m_tmp.clear();
    m_unnamed = false;
    errno = saved;
}
