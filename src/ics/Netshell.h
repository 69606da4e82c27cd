// The process-wide binding to the network-connections module and its properties-free function.
#pragma once

#include "platform/sharing/module.h"
#include "platform/sharing/netcon.h"

// Touched only on the window thread, by the ICS manager.
extern bool g_bNetshellLoaded;
extern HMODULE g_hNetshell;
extern PFN_NcFreeNetconProperties g_pfnNcFreeNetconProperties;

// Loads "netshell.dll" and binds "NcFreeNetconProperties". Returns S_OK, or the converted last error of the
// step that failed, with nothing left loaded.
HRESULT LoadNetshell();
// Frees the module and clears the binding when it is loaded; otherwise does nothing.
void UnloadNetshell();
