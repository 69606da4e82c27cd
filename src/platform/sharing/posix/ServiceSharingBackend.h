// The sharing backend of a service that speaks the wireless service protocol's sharing requests
// (SHARING_INSTALLED, CONNECTIONS, CONNECTION, SHARE): the machine's own pondwick-hostd.
#pragma once

#include "platform/sharing/backend.h"
#include "platform/wlansvc/protocol/Endpoint.h"

#include <memory>

namespace pondwick::sharing {

// Failures come back as HRESULTs: a service that cannot be reached as
// HRESULT_FROM_WIN32(ERROR_SERVICE_NOT_ACTIVE), a refused caller as HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED),
// "FAIL <decimal Win32 code>" through HRESULT_FROM_WIN32, "FAIL 0x8......." as that HRESULT, and a reply
// that does not read as the protocol says as HRESULT_FROM_WIN32(ERROR_INVALID_DATA).
std::unique_ptr<SharingBackend>
CreateServiceSharingBackend(std::shared_ptr<wlansvc::protocol::ServiceEndpoint> endpoint);

} // namespace pondwick::sharing
