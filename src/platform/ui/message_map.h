// Message maps: a table of message, notification code, control id and handler per window class, walked in
// order. Only portable code lives here.
#pragma once

#include "platform/ui/types.h"

#include <span>
#include <variant>

namespace pondwick::ui {

// The handler shapes the window code uses.
template <class T>
using MessageHandler = std::variant<void (T::*)(),                 // WM_PAINT, WM_CLOSE, BN_CLICKED
                                    void (T::*)(UINT, LPARAM),     // WM_SYSCOMMAND
                                    HCURSOR (T::*)(),              // WM_QUERYDRAGICON
                                    void (T::*)(NMHDR*, LRESULT*), // WM_NOTIFY
                                    void (T::*)(UINT_PTR)>;        // WM_TIMER

template <class T>
struct MessageMapEntry {
    UINT message;
    UINT code; // WM_COMMAND and WM_NOTIFY only
    int id;    // WM_COMMAND and WM_NOTIFY only
    MessageHandler<T> handler;
};

template <class T>
MessageMapEntry<T> OnMessage(UINT message, MessageHandler<T> handler) {
    return {message, 0, 0, handler};
}
template <class T>
MessageMapEntry<T> OnCommand(UINT code, int id, void (T::*handler)()) {
    return {WM_COMMAND, code, id, handler};
}
template <class T>
MessageMapEntry<T> OnNotify(UINT code, int id, void (T::*handler)(NMHDR*, LRESULT*)) {
    return {WM_NOTIFY, code, id, handler};
}

// Calls the first entry matching the message; TRUE when one did, with the handler's result in *result.
template <class T>
BOOL DispatchMessageMap(T& window, std::span<const MessageMapEntry<T>> map, UINT message, WPARAM wParam,
                        LPARAM lParam, LRESULT* result) {
    for (const auto& entry : map) {
        if (entry.message != message) {
            continue;
        }
        if (message == WM_COMMAND && (entry.code != HIWORD(wParam) || entry.id != LOWORD(wParam))) {
            continue;
        }
        NMHDR* header = nullptr;
        if (message == WM_NOTIFY) {
            header = reinterpret_cast<NMHDR*>(lParam);
            if (header == nullptr || entry.code != header->code ||
                static_cast<UINT_PTR>(entry.id) != header->idFrom) {
                continue;
            }
        }
        *result = 0;
        if (auto* plain = std::get_if<void (T::*)()>(&entry.handler)) {
            (window.**plain)();
        } else if (auto* system = std::get_if<void (T::*)(UINT, LPARAM)>(&entry.handler)) {
            (window.**system)(static_cast<UINT>(wParam), lParam);
        } else if (auto* query = std::get_if<HCURSOR (T::*)()>(&entry.handler)) {
            *result = reinterpret_cast<LRESULT>((window.**query)());
        } else if (auto* notify = std::get_if<void (T::*)(NMHDR*, LRESULT*)>(&entry.handler)) {
            (window.**notify)(header, result);
        } else if (auto* timer = std::get_if<void (T::*)(UINT_PTR)>(&entry.handler)) {
            (window.**timer)(static_cast<UINT_PTR>(wParam));
        }
        return TRUE;
    }
    return FALSE;
}

} // namespace pondwick::ui
