// Loading a module at run time and finding a function in it. Only portable code lives here.
#pragma once

#include "platform/win/types.h"

struct HINSTANCE__;
using HMODULE = HINSTANCE__*;
using FARPROC = void (*)();

// Loads a module by file name (case does not matter) and counts the load. Null with the last error set when
// the module does not exist or the load fails.
HMODULE LoadLibraryW(LPCWSTR fileName);
// Null with the last error set when the module has no such export.
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
// Undoes one load; FALSE with ERROR_INVALID_HANDLE for a handle that is not loaded.
BOOL FreeLibrary(HMODULE module);

namespace pondwick::sharing {

// For tests: loads not yet undone, over all modules.
int LoadedModuleCount();

} // namespace pondwick::sharing
