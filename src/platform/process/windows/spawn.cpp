// Starting child processes on Windows through the system's own call, with the program resolved in the system
// folder and only the child's own handles inherited.
#include "platform/process/process.h"

#include <atomic>
#include <memory>
#include <vector>

// Below, the system's own call.
#undef CreateProcessW

namespace pondwick::process {

namespace {

struct BeforeChildStarts {
    void (*hook)(void*);
    void* context;
};
std::atomic<BeforeChildStarts*> g_beforeChildStarts{nullptr};

bool HasFolder(WStringView name) {
    return name.find_first_of(TEXT("\\/:")) != WStringView::npos;
}

// The standard handles a child is handed, each once (the list refuses a handle named twice); only those
// that are inheritable, as a child inherits no other kind.
std::vector<HANDLE> HandlesToHand(const STARTUPINFOW& startup) {
    std::vector<HANDLE> handles;
    for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
        DWORD flags = 0;
        if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetHandleInformation(handle, &flags) ||
            (flags & HANDLE_FLAG_INHERIT) == 0) {
            continue;
        }
        bool seen = false;
        for (HANDLE kept : handles) {
            seen = seen || kept == handle;
        }
        if (!seen) {
            handles.push_back(handle);
        }
    }
    return handles;
}

// An attribute list naming the handles a child may inherit. Owns the list's storage and its initialisation.
class HandleList {
public:
    HandleList() = default;
    HandleList(const HandleList&) = delete;
    HandleList& operator=(const HandleList&) = delete;
    ~HandleList() {
        if (m_initialised) {
            DeleteProcThreadAttributeList(List());
        }
    }

    // FALSE with the last error set when the list cannot be made. `handles` must outlive the list.
    BOOL Make(std::vector<HANDLE>& handles) {
        SIZE_T size = 0;
        // Asked for its size, the call fails with ERROR_INSUFFICIENT_BUFFER by design.
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        if (size == 0) {
            return FALSE;
        }
        m_storage = std::make_unique<unsigned char[]>(size);
        if (!InitializeProcThreadAttributeList(List(), 1, 0, &size)) {
            return FALSE;
        }
        m_initialised = true;
        return UpdateProcThreadAttribute(List(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles.data(),
                                         handles.size() * sizeof(HANDLE), nullptr, nullptr);
    }

    LPPROC_THREAD_ATTRIBUTE_LIST List() const {
        return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(m_storage.get());
    }

private:
    std::unique_ptr<unsigned char[]> m_storage;
    bool m_initialised = false;
};

} // namespace

WString ResolveProgram(WStringView commandLine) {
    const std::vector<WString> words = SplitCommandLine(commandLine);
    if (words.empty() || words.front().empty() || HasFolder(words.front())) {
        return {};
    }
    WCHAR folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return {};
    }
    WString path = WString(folder, length) + TEXT('\\') + words.front();
    if (words.front().find(TEXT('.')) == WString::npos) {
        path += TEXT(".exe");
    }
    return path;
}

namespace testing {

void SetBeforeChildStarts(void (*hook)(void* context), void* context) {
    // Set while no child is being started, so no start still reads the one replaced.
    delete g_beforeChildStarts.exchange(hook == nullptr ? nullptr : new BeforeChildStarts{hook, context});
}

} // namespace testing

} // namespace pondwick::process

BOOL PondwickCreateProcessW(LPCWSTR applicationName, LPWSTR commandLine,
                            LPSECURITY_ATTRIBUTES processAttributes, LPSECURITY_ATTRIBUTES threadAttributes,
                            BOOL inheritHandles, DWORD creationFlags, LPVOID environment,
                            LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                            LPPROCESS_INFORMATION processInformation) {
    using namespace pondwick::process;
    if (startupInfo == nullptr || (applicationName == nullptr && commandLine == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Left to the system, a bare name is searched for in the program's folder and the current one before the
    // system folder.
    WString program;
    if (applicationName == nullptr) {
        const std::vector<WString> words = SplitCommandLine(commandLine);
        if (words.empty() || words.front().empty()) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return FALSE;
        }
        if (!HasFolder(words.front())) {
            program = ResolveProgram(commandLine);
            if (program.empty()) {
                return FALSE; // the system folder is unknown; its call set the last error
            }
            applicationName = program.c_str();
        }
    }

    // A caller's own extended start-up information is its own business.
    if ((creationFlags & EXTENDED_STARTUPINFO_PRESENT) != 0) {
        return CreateProcessW(applicationName, commandLine, processAttributes, threadAttributes,
                              inheritHandles, creationFlags, environment, currentDirectory, startupInfo,
                              processInformation);
    }

    // With inheritance on, a child inherits every inheritable handle of the process, among them the pipe
    // ends that concurrent runs made for their own children, and a read would then end only when every such
    // child has ended. The list narrows it to the handles this child is given. The list must not be empty:
    // with nothing to hand, the child inherits nothing.
    std::vector<HANDLE> handles;
    if (inheritHandles && (startupInfo->dwFlags & STARTF_USESTDHANDLES) != 0) {
        handles = HandlesToHand(*startupInfo);
    }
    STARTUPINFOEXW extended{};
    extended.StartupInfo = *startupInfo;
    extended.StartupInfo.cb = sizeof(extended);
    HandleList list;
    if (!handles.empty()) {
        if (!list.Make(handles)) {
            return FALSE;
        }
        extended.lpAttributeList = list.List();
        creationFlags |= EXTENDED_STARTUPINFO_PRESENT;
    }

    if (const BeforeChildStarts* before = g_beforeChildStarts.load(); before != nullptr) {
        before->hook(before->context);
    }
    return CreateProcessW(applicationName, commandLine, processAttributes, threadAttributes,
                          handles.empty() ? FALSE : TRUE, creationFlags, environment, currentDirectory,
                          &extended.StartupInfo, processInformation);
}
