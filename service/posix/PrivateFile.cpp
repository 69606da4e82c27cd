#include "service/PrivateFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pondwick::service {

namespace {

bool Fail(WriteFailure* failure, WriteFailure::Step step, int code, const std::string& temporary) {
    unlink(temporary.c_str());
    if (failure != nullptr) {
        *failure = WriteFailure{step, static_cast<unsigned long>(code)};
    }
    return false;
}

} // namespace

bool WritePrivateFile(const std::string& path, std::string_view text, bool durable, WriteFailure* failure) {
    const std::string temporary = path + ".new";
    // A temporary file left by a crash, or planted, is never written through: it goes, and ours is new.
    unlink(temporary.c_str());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (failure != nullptr) {
            *failure = WriteFailure{WriteFailure::Step::Create, static_cast<unsigned long>(errno)};
        }
        return false;
    }
    // The umask can only narrow the mode; the files hold keys, so they are never wider than 0600 either.
    int failed = fchmod(fd, 0600) == 0 ? 0 : errno;
    std::size_t written = 0;
    while (failed == 0 && written < text.size()) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            failed = n < 0 ? errno : EIO;
        } else {
            written += static_cast<std::size_t>(n);
        }
    }
    if (failed == 0 && durable && fsync(fd) != 0) {
        failed = errno;
    }
    if (close(fd) != 0 && failed == 0) {
        failed = errno;
    }
    if (failed != 0) {
        return Fail(failure, WriteFailure::Step::Write, failed, temporary);
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        return Fail(failure, WriteFailure::Step::Replace, errno, temporary);
    }
    return true;
}

} // namespace pondwick::service
