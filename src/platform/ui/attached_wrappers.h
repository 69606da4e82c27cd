// The wrappers attached to one toolkit window, kept the same way by every toolkit's peer. Only portable code
// lives here.
#pragma once

#include "platform/ui/wnd.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace pondwick::ui::detail {

// `Peer` is the toolkit's peer that owns this list; a wrapper's m_peer and m_hWnd always name the peer and
// window it is listed with. Window thread only.
template <class Peer>
class AttachedWrappers {
public:
    AttachedWrappers() = default;
    AttachedWrappers(const AttachedWrappers&) = delete;
    AttachedWrappers& operator=(const AttachedWrappers&) = delete;

    // The wrappers then act as wrappers of no window.
    void DetachAll() {
        for (CWnd* wrapper : m_wrappers) {
            wrapper->m_peer = nullptr;
            wrapper->m_hWnd = nullptr;
        }
        m_wrappers.clear();
    }

    // The window the peer stands for has a new handle.
    void SetHwnd(HWND window) {
        for (CWnd* wrapper : m_wrappers) {
            wrapper->m_hWnd = window;
        }
    }

    // A wrapper attached elsewhere is detached from there first.
    void Attach(Peer& peer, HWND window, CWnd& wrapper) {
        if (wrapper.m_peer == &peer) {
            return;
        }
        // Through Peer, so that the call is looked up once the toolkit's peer is complete.
        if (Peer* previous = wrapper.m_peer; previous != nullptr) {
            previous->Detach(wrapper);
        }
        wrapper.m_peer = &peer;
        wrapper.m_hWnd = window;
        m_wrappers.push_back(&wrapper);
    }

    void Detach(CWnd& wrapper) {
        m_wrappers.erase(std::remove(m_wrappers.begin(), m_wrappers.end(), &wrapper), m_wrappers.end());
        wrapper.m_peer = nullptr;
        wrapper.m_hWnd = nullptr;
    }

    // The wrapper the peer hands out itself (GetDlgItem, GetFocus), made on first use and owned here.
    CWnd& Generic(Peer& peer, HWND window) {
        if (!m_generic) {
            m_generic = std::make_unique<CWnd>();
            Attach(peer, window, *m_generic);
        }
        return *m_generic;
    }

private:
    std::vector<CWnd*> m_wrappers;
    std::unique_ptr<CWnd> m_generic;
};

} // namespace pondwick::ui::detail
