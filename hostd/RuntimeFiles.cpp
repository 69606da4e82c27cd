/*
 * Makes and checks the service's runtime folders, holds the lock that marks a running service, and
 * reads and removes its files. EnsureFolder first creates missing parents, then either creates the
 * folder and sets its mode through a descriptor, or passes an existing one to CheckFolder.
 * CheckFolder accepts only a real folder owned by the effective uid with exactly the mode asked
 * for. RuntimeLock keeps its locked descriptor open for as long as the object lives.
 */
#include "hostd/RuntimeFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pondwick::hostd {

namespace {

// For a mode masked with 07777 the text is at most four digits, so the eight-byte buffer never
// cuts it; 0700 gives "0700".
std::string Octal(unsigned mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", mode);
    return text;
}

} // namespace

bool CheckFolder(const std::string& path, unsigned mode, std::string& error) {
    struct stat info {};
    // lstat rather than stat: a symbolic link to a folder is seen as a link and refused, never
    // followed.
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = path + " is not a folder (or is a link); refusing to use it";
        return false;
    }
    if (info.st_uid != geteuid()) {
        error = path + " belongs to uid " + std::to_string(info.st_uid) +
                ", not to the service; refusing to use it";
        return false;
    }
    // The setuid, setgid and sticky bits count too: a folder of 01700 is refused where 0700 is
    // asked for.
    if ((info.st_mode & 07777) != mode) {
        error = path + " has mode " + Octal(info.st_mode & 07777) + " instead of " + Octal(mode) +
                "; refusing to use a folder the service did not make that way (remove it, or set its mode)";
        return false;
    }
    return true;
}

bool EnsureFolder(const std::string& path, unsigned mode, std::string& error) {
    // Recurses only when lstat cannot see the parent; parents are made 0755. A path without a
    // slash, or with only a leading one, goes straight to mkdir.
    const auto slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        const std::string parent = path.substr(0, slash);
        struct stat info {};
        if (lstat(parent.c_str(), &info) != 0 && !EnsureFolder(parent, 0755, error)) {
            return false;
        }
    }
    if (mkdir(path.c_str(), mode) == 0) {
        // Ours: the umask may have taken bits off the mode asked for. Through a descriptor of the very
        // folder made, never of whatever the path names a moment later.
        const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const bool set = fd >= 0 && fchmod(fd, mode) == 0;
        if (fd >= 0) {
            close(fd);
        }
        if (!set) {
            error = "cannot set the mode of " + path + ": " + std::strerror(errno);
        }
        return set;
    }
    // EEXIST means something is already there, and CheckFolder must then accept it without any
    // change; every other mkdir failure ends here.
    if (errno != EEXIST) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    return CheckFolder(path, mode, error);
}

RuntimeLock::~RuntimeLock() {
    if (m_fd >= 0) {
        close(m_fd);
    }
}

RuntimeLock::Result RuntimeLock::Take(const std::string& path, std::string& error) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return Result::kFailed;
    }
    // LOCK_NB: a lock held through another open file fails at once with EWOULDBLOCK, reported as
    // kHeld; any other error is kFailed.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        error = held ? "a running pondwick-hostd holds " + path
                     : "cannot lock " + path + ": " + std::strerror(errno);
        close(fd);
        return held ? Result::kHeld : Result::kFailed;
    }
    // Closing an earlier descriptor drops whatever lock it held; the new one is kept until
    // destruction.
    if (m_fd >= 0) {
        close(m_fd);
    }
    m_fd = fd;
    return Result::kTaken;
}

// A missing or unreadable file gives an empty string, and no error is reported.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Errors, such as a file that is already gone, are ignored.
void RemoveFile(const std::string& path) {
    unlink(path.c_str());
}

} // namespace pondwick::hostd
