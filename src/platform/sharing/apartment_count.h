// One thread's count of apartment starts, by the component run time's rule. Both the calling threads (as the
// system's code sees them) and the sharing thread (as the simulated run time sees it) keep one. Only portable
// code lives here.
#pragma once

#include "platform/sharing/com.h"

namespace pondwick::sharing {

class ApartmentCount {
public:
    // The first start chooses the model and gives S_OK; a later one of the same model S_FALSE; one of the
    // other model RPC_E_CHANGED_MODE, and is not counted.
    HRESULT Enter(DWORD coInit) {
        if (m_depth > 0) {
            if (coInit != m_model) {
                return RPC_E_CHANGED_MODE;
            }
            ++m_depth;
            return S_FALSE;
        }
        m_depth = 1;
        m_model = coInit;
        return S_OK;
    }
    // False when there was no start to end.
    bool Leave() {
        if (m_depth == 0) {
            return false;
        }
        --m_depth;
        return true;
    }
    int Depth() const { return m_depth; }

private:
    int m_depth = 0;
    DWORD m_model = COINIT_MULTITHREADED;
};

} // namespace pondwick::sharing
