#include "TBPrivateFolder.h"

#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TBPrivateFolder {

bool make(const std::string& path) {
    if (path.empty())
        return false;
    std::error_code ignored;
    std::filesystem::create_directories(path, ignored); // checked below
    // Checked and changed through one handle opened without following a link.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool own = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
    if (own && (st.st_mode & 077))
        own = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return own;
}

} // namespace TBPrivateFolder
