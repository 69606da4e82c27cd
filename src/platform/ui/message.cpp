// Registry of message targets behind window handles. Only portable code lives here.
#include "platform/ui/message.h"

#include <mutex>
#include <unordered_map>

namespace {

std::mutex g_targetsMutex;
std::unordered_map<HWND, pondwick::ui::MessageTarget*> g_targets; // guarded by g_targetsMutex
// Far above the handles a window system hands out, so that a target's handle never names a real window.
std::uintptr_t g_nextHandle = std::uintptr_t{1}
                              << (sizeof(std::uintptr_t) * 8 - 8); // guarded by g_targetsMutex

} // namespace

namespace pondwick::ui {

HWND RegisterMessageTarget(MessageTarget* target) {
    std::lock_guard lock(g_targetsMutex);
    g_nextHandle += 0x10;
    HWND window = reinterpret_cast<HWND>(g_nextHandle);
    g_targets.emplace(window, target);
    return window;
}

void UnregisterMessageTarget(HWND window) {
    std::lock_guard lock(g_targetsMutex);
    g_targets.erase(window);
}

bool PostToMessageTarget(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool* posted) {
    // Posting under the registry's lock keeps a target from being unregistered and destroyed mid-post.
    std::lock_guard lock(g_targetsMutex);
    const auto it = g_targets.find(window);
    if (it == g_targets.end()) {
        return false;
    }
    *posted = it->second->Post(message, wParam, lParam);
    return true;
}

} // namespace pondwick::ui

#ifndef _WIN32
// On Windows the system's own call posts; test doubles are reached there through the test framework.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    bool posted = false;
    return pondwick::ui::PostToMessageTarget(window, message, wParam, lParam, &posted) && posted ? TRUE
                                                                                                 : FALSE;
}
#endif
