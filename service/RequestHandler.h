// The requests of the hosted-network API in the services' text protocol, and their replies; PROTOCOL.md
// describes them. Each service answers them over its own hosted network, and adds requests of its own.
#pragma once

#include "platform/wlansvc/backend.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pondwick::service {

// The calls of the hosted-network API as a service carries them out. Each returns a Win32 code.
class WlanApi {
public:
    virtual ~WlanApi() = default;

    virtual DWORD OpenClient() = 0;
    virtual DWORD RegisterNotification(DWORD source) = 0;
    virtual DWORD InitSettings() = 0;
    virtual DWORD QueryProperty(DWORD opcode, std::vector<BYTE>& data, DWORD& valueType) = 0;
    virtual DWORD SetProperty(DWORD opcode, const std::vector<BYTE>& data) = 0;
    virtual DWORD QueryStatus(wlansvc::ServiceStatus& status) = 0;
    virtual DWORD QuerySecondaryKey(wlansvc::SecondaryKey& key) = 0;
    virtual DWORD SetSecondaryKey(const wlansvc::SecondaryKey& key) = 0;
    virtual DWORD StartUsing() = 0;
    virtual DWORD StopUsing() = 0;
    virtual DWORD ForceStop() = 0;
    // The failure a test armed for `call`; 0 when there is none.
    virtual DWORD TakeFault(std::string_view call) = 0;
    // Allows or disallows the hosted network (ENABLE, which is not an API call).
    virtual DWORD SetEnabled(bool enabled) = 0;
};

// "OK" or "FAIL <code>".
std::string Result(DWORD error);
// The reply to a malformed request: "FAIL 87".
const std::string& BadRequest();
// "1" or "on", "0" or "off".
bool ParseBool(const std::string& word, bool& value);

// The reply to one request of the API (or ENABLE), split into `words`; nullopt when the request is none of
// them, so that the service can answer its own.
std::optional<std::string> HandleRequest(WlanApi& api, const std::vector<std::string>& words);

} // namespace pondwick::service
