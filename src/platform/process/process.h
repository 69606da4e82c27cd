// Anonymous pipes, child processes with redirected standard handles, reads and writes on those handles, and
// the process's own standard handles. Only portable declarations live here.
#pragma once

#include "platform/os/handle.h"

#include <string>
#include <vector>

#ifdef _WIN32
// Children are started through the platform layer: a program named without a folder is the system's own,
// taken from the system folder by its full path, never from the program's folder or the current one, where
// anybody could put a program of that name for an administrator to run; and a child inherits only the
// standard handles it is given, never another run's pipe ends. Otherwise as the system's own call.
BOOL PondwickCreateProcessW(LPCWSTR applicationName, LPWSTR commandLine,
                            LPSECURITY_ATTRIBUTES processAttributes, LPSECURITY_ATTRIBUTES threadAttributes,
                            BOOL inheritHandles, DWORD creationFlags, LPVOID environment,
                            LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                            LPPROCESS_INFORMATION processInformation);
#define CreateProcessW PondwickCreateProcessW
#else
struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor; // accepted and ignored
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

inline constexpr DWORD HANDLE_FLAG_INHERIT = 0x00000001;

// Creates a pipe: bytes written to *writePipe are read from *readPipe. Both ends are inheritable when the
// attributes ask for it, otherwise not. `size` is only a hint; the system's default buffer is used.
// Returns FALSE with the last error set on failure; then neither end exists.
BOOL CreatePipe(HANDLE* readPipe, HANDLE* writePipe, LPSECURITY_ATTRIBUTES attributes, DWORD size);

// Only HANDLE_FLAG_INHERIT is known; only pipe ends and standard handles carry it.
BOOL SetHandleInformation(HANDLE handle, DWORD mask, DWORD flags);
BOOL GetHandleInformation(HANDLE handle, DWORD* flags);

inline constexpr DWORD STARTF_USESTDHANDLES = 0x00000100;
inline constexpr DWORD CREATE_NO_WINDOW = 0x08000000;
inline constexpr DWORD STILL_ACTIVE = 259;

struct STARTUPINFOW {
    DWORD cb;
    LPWSTR lpReserved;
    LPWSTR lpDesktop;
    LPWSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    BYTE* lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};

// Starts a program. With no application name, the first word of the command line names the program, found
// by a search of PATH when it holds no '/' (empty PATH entries are skipped, so the current folder is never
// searched by accident); the line is split into arguments by the rules below and is never handed to a shell.
// The child receives exactly three open handles: with STARTF_USESTDHANDLES and inheritance on, each of
// hStdInput, hStdOutput and hStdError that is inheritable, and an empty device for the others; otherwise the
// process's own standard streams. Nothing else leaks into it.
// Only 0 and CREATE_NO_WINDOW are accepted as flags; the environment and folder must be null (the caller's).
// A program that cannot be found or started fails synchronously (FALSE, ERROR_FILE_NOT_FOUND,
// ERROR_ACCESS_DENIED or ERROR_BAD_FORMAT) and no child exists. On success both returned handles are
// signalled when the child ends and must be closed by the caller; closing them does not stop the child.
BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCWSTR currentDirectory, STARTUPINFOW* startupInfo,
                    PROCESS_INFORMATION* processInformation);

// STILL_ACTIVE while the child runs; then its exit status, or 128 + the signal that ended it.
BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode);

// Blocks until at least one byte is there or every write end is closed. At the end of the stream it fails
// with ERROR_BROKEN_PIPE. `overlapped` must be null.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, DWORD* bytesRead, void* overlapped);
// Blocks until every byte is written. A pipe whose read end is closed fails with ERROR_BROKEN_PIPE (the
// process is never killed by it). A null handle fails with ERROR_INVALID_HANDLE.
BOOL WriteFile(HANDLE file, const void* buffer, DWORD bytesToWrite, DWORD* bytesWritten, void* overlapped);

inline constexpr DWORD STD_INPUT_HANDLE = static_cast<DWORD>(-10);
inline constexpr DWORD STD_OUTPUT_HANDLE = static_cast<DWORD>(-11);
inline constexpr DWORD STD_ERROR_HANDLE = static_cast<DWORD>(-12);

// The process's standard handles. They belong to the process: callers do not close them. A windowed program
// has none (null), so writes to them fail.
HANDLE GetStdHandle(DWORD which);
// Replaces one standard handle (null allowed). The handle stays the caller's; it must outlive its use here.
BOOL SetStdHandle(DWORD which, HANDLE handle);
#endif

namespace pondwick::process {

// Called once at start-up by the windowed program: like a windowed program elsewhere it then has no standard
// input, output or error handles (GetStdHandle gives null).
void ActAsWindowedProgram();

// The folder the running program was started from, without a trailing separator; empty when unknown.
WString ProgramFolder();
// Puts `folder` first on this process's PATH (dropping a later copy of it), so that the programs it names are
// found before any of the same name elsewhere. Call at start-up, before any thread is started: the
// environment is not guarded. Returns false when the folder is empty or PATH cannot be changed.
bool PutFolderFirstOnSearchPath(WStringView folder);

// Splits a command line as the platform's C run time does. The program name ends at the first space or tab
// outside double quotes, and its quotes are removed. For the arguments: spaces and tabs outside double quotes
// separate; a double quote toggles quoting; inside quotes a doubled double quote stands for one; 2n
// backslashes before a double quote stand for n backslashes, 2n+1 for n backslashes and a literal double
// quote; other backslashes are literal.
std::vector<WString> SplitCommandLine(WStringView line);

#ifdef _WIN32
// The system's own program that the bare name at the head of a command line stands for: its full path in the
// system folder, ".exe" added when the name has no extension. Empty when the name has a folder or drive (the
// system then takes it as written), when there is none, or when the system folder is unknown.
WString ResolveProgram(WStringView commandLine);

namespace testing {
// Called on the starting thread just before each child is created, while its handles are ready to be
// inherited; null for none. For tests that start another run inside that moment.
void SetBeforeChildStarts(void (*hook)(void* context), void* context);
} // namespace testing
#endif

} // namespace pondwick::process
