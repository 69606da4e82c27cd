// A read-only snapshot of one network connection, as the window shows it.
#pragma once

#include "core/RefObject.h"
#include "platform/win/errors.h"
#include "platform/win/guid.h"

#include <string>

class CIcsConnectionInfo : public CRefObject {
public:
    CIcsConnectionInfo() = default;
    ~CIcsConnectionInfo() override;

    GUID m_Guid{};
    WString m_strName;
    bool m_bSharingEnabled = false;
    bool m_bPublic = false;
    bool m_bPrivate = false;
    bool m_bShareable = false;
    // Why the connection could not be read and is left out of sharing; S_OK when it was read. The name is
    // empty when not even the connection's properties could be read.
    HRESULT m_hrRead = S_OK;
};
