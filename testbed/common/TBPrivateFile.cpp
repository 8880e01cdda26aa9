/*
 * Writes, appends to, opens and unlinks files without following a link at the final name. write()
 * replaces the name by a rename, while append(), openForReading() and makePrivate() open with
 * O_NOFOLLOW and then check the open descriptor, so the answer concerns the file in hand even if
 * the name changes meanwhile.
 */
#include "TBPrivateFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TBPrivateFile {

namespace {

// One write may take only part of the bytes: if 4 of 10 are accepted, the next round sends the
// other 6. An interrupted call is repeated.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

// A regular file of this user's with no other name: one written through it writes nowhere else.
bool ownFileAlone(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() && st.st_nlink == 1;
}

} // namespace

bool write(const std::string& path, std::string_view bytes, mode_t mode) {
    // The temporary name shares the target's folder, so the rename stays on one file system and
    // replaces the name in one step.
    std::string temporary = path + ".XXXXXX";
    // Made where nothing stood (O_EXCL), mode 0600 until it is whole.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, bytes) && ::fchmod(fd, mode) == 0;
    // close() comes first so that it runs even after a failed write.
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(temporary.c_str());
    return false;
}

bool append(const std::string& path, std::string_view bytes) {
    // Twice at most: a name taken again between the removal and the making is left alone.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // O_NONBLOCK: a pipe planted at the name must not hold the writer up.
        int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0 && ownFileAlone(fd)) {
            bool ok = ::fchmod(fd, 0600) == 0 && writeAll(fd, bytes);
            ok = ::close(fd) == 0 && ok;
            return ok;
        }
        // A link at the name fails to open with a different error than ENOENT, so it goes on to
        // the unlink.
        const bool nothingThere = fd < 0 && errno == ENOENT;
        if (fd >= 0)
            ::close(fd);
        if (!nothingThere && ::unlink(path.c_str()) != 0)
            return false;
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            bool ok = ::fchmod(fd, 0600) == 0 && writeAll(fd, bytes);
            ok = ::close(fd) == 0 && ok;
            return ok;
        }
        // EEXIST means the name was taken again since the removal; only that is worth another
        // round.
        if (errno != EEXIST)
            return false;
    }
    return false;
}

FILE* openForReading(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
        ::close(fd);
        return nullptr;
    }
    // On success the stream owns the descriptor, and the caller's fclose() closes both.
    FILE* f = ::fdopen(fd, "rb");
    if (!f)
        ::close(fd);
    return f;
}

bool makePrivate(const std::string& path) {
    const int fd =
        ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    struct stat st {};
    // Mode 0644 has bits in 077 and is cut to 0600; 0400 has none and stays.
    const bool own = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() &&
                     ((st.st_mode & 077) == 0 || ::fchmod(fd, 0600) == 0);
    ::close(fd);
    return own;
}

void removeLink(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        ::unlink(path.c_str());
}

} // namespace TBPrivateFile
