// Child processes: program search, spawning with exactly three inherited descriptors, waiting through a
// process descriptor, and reaping. Only POSIX code lives here.
#include "platform/os/codepage.h"
#include "platform/os/fault.h"
#include "platform/os/posix/search_path.h"
#include "platform/process/posix/file_object.h"
#include "platform/process/process.h"
#include "platform/win/errors.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <new>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using pondwick::os::InjectedFailure;
using pondwick::process::detail::ErrorFromErrno;
using pondwick::process::detail::FileFromHandle;
using pondwick::process::detail::FileObject;

namespace {

// One child, shared by its process and thread handles. The descriptor becomes readable when the child ends.
class Child {
public:
    Child(pid_t pid, int pidfd) : m_pid(pid), m_pidfd(pidfd) {}
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    ~Child() {
        std::lock_guard lock(m_mutex);
        ReapLocked(WNOHANG);
        ::close(m_pidfd);
        if (!m_reaped) {
            // Closing every handle does not stop a child; someone must still collect it when it ends, or it
            // lingers as a zombie for the rest of our life.
            const pid_t pid = m_pid;
            try {
                std::thread([pid] {
                    int status;
                    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { // blocks
                    }
                }).detach();
            } catch (const std::system_error&) {
                // Without a thread the child stays a zombie until we exit; nothing else is lost.
            }
        }
    }

    pid_t Pid() const { return m_pid; }

    // Blocks up to `milliseconds`.
    DWORD Wait(DWORD milliseconds) {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
        for (;;) {
            int timeout = -1;
            if (milliseconds != INFINITE) {
                const auto left =
                    std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
                timeout = left <= 0 ? 0 : left > INT_MAX ? INT_MAX : static_cast<int>(left);
            }
            pollfd entry{m_pidfd, POLLIN, 0};
            const int ready = ::poll(&entry, 1, timeout); // blocks
            if (ready > 0) {
                std::lock_guard lock(m_mutex);
                ReapLocked(0);
                return WAIT_OBJECT_0;
            }
            if (ready == 0) {
                return WAIT_TIMEOUT;
            }
            if (errno != EINTR) {
                SetLastError(ErrorFromErrno(errno));
                return WAIT_FAILED;
            }
        }
    }

    DWORD ExitCode() {
        if (Wait(0) != WAIT_OBJECT_0) {
            return STILL_ACTIVE;
        }
        std::lock_guard lock(m_mutex);
        return m_exitCode;
    }

private:
    // `options` 0 only once the child is known to have ended, so this never blocks for long.
    void ReapLocked(int options) {
        if (m_reaped) {
            return;
        }
        int status = 0;
        pid_t got;
        do {
            got = ::waitpid(m_pid, &status, options);
        } while (got < 0 && errno == EINTR);
        if (got == 0) {
            return;
        }
        m_reaped = true;
        if (got < 0) {
            m_exitCode = static_cast<DWORD>(-1); // collected elsewhere; the status is gone
        } else if (WIFEXITED(status)) {
            m_exitCode = static_cast<DWORD>(WEXITSTATUS(status));
        } else if (WIFSIGNALED(status)) {
            m_exitCode = 128u + static_cast<DWORD>(WTERMSIG(status));
        }
    }

    const pid_t m_pid;
    const int m_pidfd;
    std::mutex m_mutex;
    bool m_reaped = false; // guarded by m_mutex
    DWORD m_exitCode = 0;  // guarded by m_mutex
};

// Both the process handle and the thread handle wait for the child's end.
class ChildHandle final : public pondwick::os::KernelObject {
public:
    explicit ChildHandle(std::shared_ptr<Child> child) : m_child(std::move(child)) {}
    DWORD Wait(DWORD milliseconds) override { return m_child->Wait(milliseconds); }
    Child& Get() { return *m_child; }

private:
    const std::shared_ptr<Child> m_child;
};

bool IsExecutableFile(const std::string& path, int* error) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        *error = errno;
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        *error = EACCES;
        return false;
    }
    if (::access(path.c_str(), X_OK) != 0) {
        *error = errno;
        return false;
    }
    return true;
}

// Finds the program as the shell would, except that empty PATH entries never mean the current folder.
// Returns 0 and the path, or the errno value that explains why nothing was found.
int FindProgram(const std::string& name, std::string* path) {
    if (name.empty()) {
        return ENOENT;
    }
    int error = ENOENT;
    if (name.find('/') != std::string::npos) {
        if (!IsExecutableFile(name, &error)) {
            return error;
        }
        *path = name;
        return 0;
    }
    const char* variable = std::getenv("PATH");
    const std::string search = variable != nullptr ? variable : "/usr/local/bin:/usr/bin:/bin";
    bool denied = false;
    for (const std::string_view folder : pondwick::os::SplitSearchPath(search)) {
        std::string candidate = std::string(folder) + "/" + name;
        if (IsExecutableFile(candidate, &error)) {
            *path = std::move(candidate);
            return 0;
        }
        denied = denied || error == EACCES;
    }
    return denied ? EACCES : ENOENT;
}

// Owns the spawn description for one call.
class SpawnSetup {
public:
    SpawnSetup() {
        m_actionsReady = ::posix_spawn_file_actions_init(&m_actions) == 0;
        m_attributesReady = ::posix_spawnattr_init(&m_attributes) == 0;
    }
    ~SpawnSetup() {
        if (m_actionsReady) {
            ::posix_spawn_file_actions_destroy(&m_actions);
        }
        if (m_attributesReady) {
            ::posix_spawnattr_destroy(&m_attributes);
        }
        for (int fd : m_lifted) {
            ::close(fd);
        }
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    bool Ready() const { return m_actionsReady && m_attributesReady; }
    posix_spawn_file_actions_t* Actions() { return &m_actions; }
    posix_spawnattr_t* Attributes() { return &m_attributes; }

    // Makes `source` the child's descriptor `target`. A source below 3 could be overwritten by an earlier
    // step, and dup2 onto itself would keep its close-on-exec flag, so such a source is first lifted to a
    // private copy.
    int Redirect(int source, int target) {
        if (source < 3) {
            const int lifted = ::fcntl(source, F_DUPFD_CLOEXEC, 3);
            if (lifted < 0) {
                return errno;
            }
            m_lifted.push_back(lifted);
            source = lifted;
        }
        return ::posix_spawn_file_actions_adddup2(&m_actions, source, target);
    }

private:
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attributes;
    bool m_actionsReady = false;
    bool m_attributesReady = false;
    std::vector<int> m_lifted;
};

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

} // namespace

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL inheritHandles, DWORD creationFlags, LPVOID environment, LPCWSTR currentDirectory,
                    STARTUPINFOW* startupInfo, PROCESS_INFORMATION* processInformation) {
    if (InjectedFailure("CreateProcessW")) {
        return FALSE;
    }
    if ((applicationName == nullptr && commandLine == nullptr) || environment != nullptr ||
        currentDirectory != nullptr || startupInfo == nullptr || processInformation == nullptr ||
        startupInfo->cb != sizeof(STARTUPINFOW) || (creationFlags & ~CREATE_NO_WINDOW) != 0) {
        return Fail(ERROR_INVALID_PARAMETER);
    }

    std::vector<std::string> words;
    if (commandLine != nullptr) {
        for (const WString& word : pondwick::process::SplitCommandLine(commandLine)) {
            words.push_back(pondwick::os::Utf16ToUtf8(word));
        }
    }
    std::string program;
    if (applicationName != nullptr) {
        program = pondwick::os::Utf16ToUtf8(applicationName);
        if (words.empty()) {
            words.push_back(program);
        }
    } else if (words.empty()) {
        return Fail(ERROR_INVALID_PARAMETER);
    } else {
        program = words.front();
    }
    std::string path;
    if (applicationName != nullptr) {
        int error = 0;
        if (!IsExecutableFile(program, &error)) {
            return Fail(ErrorFromErrno(error));
        }
        path = program;
    } else if (const int error = FindProgram(program, &path); error != 0) {
        return Fail(ErrorFromErrno(error));
    }

    SpawnSetup setup;
    if (!setup.Ready()) {
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    if ((startupInfo->dwFlags & STARTF_USESTDHANDLES) != 0) {
        const HANDLE streams[3] = {startupInfo->hStdInput, startupInfo->hStdOutput, startupInfo->hStdError};
        for (int target = 0; target < 3; ++target) {
            const FileObject* file = FileFromHandle(streams[target]);
            int error;
            if (file != nullptr && inheritHandles != FALSE && file->Inheritable()) {
                error = setup.Redirect(file->Fd(), target);
            } else {
                error = ::posix_spawn_file_actions_addopen(setup.Actions(), target, "/dev/null",
                                                           target == 0 ? O_RDONLY : O_WRONLY, 0);
            }
            if (error != 0) {
                return Fail(ErrorFromErrno(error));
            }
        }
    }
    // Descriptors that some library opened without close-on-exec must not reach the child either.
    if (const int error = ::posix_spawn_file_actions_addclosefrom_np(setup.Actions(), 3); error != 0) {
        return Fail(ErrorFromErrno(error));
    }
    // The child starts with no blocked signals and SIGPIPE at its default, whatever this thread has set.
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    ::posix_spawnattr_setsigmask(setup.Attributes(), &none);
    ::posix_spawnattr_setsigdefault(setup.Attributes(), &defaults);
    ::posix_spawnattr_setflags(setup.Attributes(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    // The C library reports a failed exec here, synchronously, before any child code has run.
    pid_t pid;
    if (const int error =
            ::posix_spawn(&pid, path.c_str(), setup.Actions(), setup.Attributes(), argv.data(), environ);
        error != 0) {
        return Fail(ErrorFromErrno(error));
    }

    // Called directly: this C library's declaration of the wrapper lacks C linkage for C++.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    std::shared_ptr<Child> child;
    ChildHandle* process = nullptr;
    ChildHandle* thread = nullptr;
    if (pidfd >= 0) {
        try {
            child = std::make_shared<Child>(pid, pidfd);
        } catch (const std::bad_alloc&) {
            ::close(pidfd);
        }
    }
    if (child != nullptr) {
        process = new (std::nothrow) ChildHandle(child);
        thread = new (std::nothrow) ChildHandle(child);
    }
    if (process == nullptr || thread == nullptr) {
        // Without a handle nobody could wait for the child: stop it rather than leave it unaccounted for.
        const int error = pidfd < 0 ? errno : ENOMEM;
        if (process != nullptr) {
            process->Drop();
        }
        if (thread != nullptr) {
            thread->Drop();
        }
        ::kill(pid, SIGKILL);
        if (child == nullptr) {
            int status;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
        return Fail(ErrorFromErrno(error));
    }
    processInformation->hProcess = pondwick::os::ToHandle(process);
    processInformation->hThread = pondwick::os::ToHandle(thread);
    processInformation->dwProcessId = static_cast<DWORD>(pid);
    processInformation->dwThreadId = static_cast<DWORD>(pid);
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode) {
    auto* child = dynamic_cast<ChildHandle*>(pondwick::os::FromHandle(process));
    if (child == nullptr || exitCode == nullptr) {
        return Fail(child == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    }
    *exitCode = child->Get().ExitCode();
    return TRUE;
}
