// CAtomicFile: a new file that takes the place of a target path only once it is complete, so a
// save that fails, is cancelled or is killed half-way leaves the previous file exactly as it was.
//
// Where the filesystem can, the file is made without a name (O_TMPFILE) in the target's folder and
// named only in Commit, so a crash leaves nothing behind; elsewhere it is a hidden ".NAME.XXXXXX"
// beside the target, removed again on failure. Commit makes the data durable (fsync) before the
// rename. A symlink at the target is followed: the file it points to is replaced, the link stays.
// The new file gets the old one's permissions, or the usual ones (0666 less the umask).
//
// Failures report the system's error number and a short English reason; nothing throws.
#pragma once

#include <string>

class CAtomicFile {
public:
    CAtomicFile() = default;
    ~CAtomicFile(); // an uncommitted file is discarded
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    // Creates the new, empty file for target; false (with Errno and Reason) when it cannot be.
    bool Open(const char* target);
    // Read-write descriptor of the new file; -1 when none is open.
    int Fd() const { return m_fd; }
    // Makes the file durable and gives it the target's name. False leaves the target untouched.
    bool Commit();
    // Throws the new file away; the target is untouched.
    void Abort();

    int Errno() const { return m_errno; }
    const std::string& Reason() const { return m_reason; }
    // Remembers a failure met while writing, so that the caller reports one reason.
    void Fail(int errnum, const std::string& reason);

    // Tests: make every file a named temporary one, as on a filesystem without O_TMPFILE.
    static void SetUnnamedAllowed(bool allowed);

private:
    bool SetFailure(const char* what, const std::string& path);

    int m_fd = -1;
    bool m_unnamed = false;
    std::string m_target; // symlinks resolved
    std::string m_tmp;    // the named temporary file, empty while unnamed
    int m_errno = 0;
    std::string m_reason;
};
