// Loading a module at run time and finding a function in it. Only portable code lives here.
#pragma once

#include "platform/win/types.h"

#ifdef _WIN32
// Modules are loaded through the platform layer, which serves the simulated machine's network-connections
// module in the simulated environment and asks the platform otherwise.
HMODULE PondwickLoadLibraryW(LPCWSTR fileName);
// The same with the search the flags ask for; the simulated module is served whatever they say.
HMODULE PondwickLoadLibraryExW(LPCWSTR fileName, HANDLE file, DWORD flags);
// The export as the generic function pointer, which the caller casts to the export's own type.
using PondwickProc = void (*)();
PondwickProc PondwickGetProcAddress(HMODULE module, LPCSTR procName);
BOOL PondwickFreeLibrary(HMODULE module);
#define LoadLibraryW PondwickLoadLibraryW
#define LoadLibraryExW PondwickLoadLibraryExW
#define GetProcAddress PondwickGetProcAddress
#define FreeLibrary PondwickFreeLibrary
#else
struct HINSTANCE__;
using HMODULE = HINSTANCE__*;
using FARPROC = void (*)();

// Loads a module by file name (case does not matter) and counts the load. Null with the last error set when
// the module does not exist or the load fails.
HMODULE LoadLibraryW(LPCWSTR fileName);
// Searches only the system folder.
inline constexpr DWORD LOAD_LIBRARY_SEARCH_SYSTEM32 = 0x00000800;
// As LoadLibraryW, with the search the flags ask for: the simulated modules are all in the system folder, so
// 0 and LOAD_LIBRARY_SEARCH_SYSTEM32 find the same. `file` must be null and no other flag is known: else null
// with ERROR_INVALID_PARAMETER.
HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE file, DWORD flags);
// Null with the last error set when the module has no such export.
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
// Undoes one load; FALSE with ERROR_INVALID_HANDLE for a handle that is not loaded.
BOOL FreeLibrary(HMODULE module);
#endif

namespace pondwick::sharing {

// For tests: loads not yet undone, over all modules.
int LoadedModuleCount();
// For tests: the flags of the last load by LoadLibraryExW that found its module (0 before any).
DWORD LastLoadFlags();

} // namespace pondwick::sharing
