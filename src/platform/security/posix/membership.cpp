// Administrators membership on Linux: uid 0 or CAP_NET_ADMIN, or what the simulated machine says.
#include "platform/security/membership.h"

#include "platform/os/environment.h"
#include "platform/os/handle.h"
#include "platform/win/errors.h"
#include "sim/common/SimMachine.h"

#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <unistd.h>

struct SID {
    SID_IDENTIFIER_AUTHORITY authority;
    DWORD subAuthorities[2];
};

namespace {

constexpr int kCapNetAdmin = 12;

bool HoldsNetworkAdministration() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("CapEff:", 0) == 0) {
            const unsigned long long effective = std::stoull(line.substr(7), nullptr, 16);
            return (effective >> kCapNetAdmin & 1u) != 0;
        }
    }
    return false;
}

} // namespace

BOOL AllocateAndInitializeSid(const SID_IDENTIFIER_AUTHORITY* authority, BYTE subAuthorityCount,
                              DWORD subAuthority0, DWORD subAuthority1, DWORD subAuthority2,
                              DWORD subAuthority3, DWORD subAuthority4, DWORD subAuthority5,
                              DWORD subAuthority6, DWORD subAuthority7, PSID* sid) {
    if (sid == nullptr || authority == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const bool administrators =
        std::memcmp(authority, &SECURITY_NT_AUTHORITY_VALUE, sizeof *authority) == 0 &&
        subAuthorityCount == 2 && subAuthority0 == SECURITY_BUILTIN_DOMAIN_RID &&
        subAuthority1 == DOMAIN_ALIAS_RID_ADMINS &&
        (subAuthority2 | subAuthority3 | subAuthority4 | subAuthority5 | subAuthority6 | subAuthority7) == 0;
    if (!administrators) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    *sid = new (std::nothrow) SID{*authority, {subAuthority0, subAuthority1}};
    if (*sid == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return TRUE;
}

BOOL CheckTokenMembership(HANDLE token, PSID sid, BOOL* isMember) {
    if (token != nullptr || sid == nullptr || isMember == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool member;
    if (pondwick::os::CurrentEnvironment() == pondwick::os::Environment::Simulated) {
        member = pondwick::sim::LoadMachineSettings().administrator;
    } else {
        member = geteuid() == 0 || HoldsNetworkAdministration();
    }
    *isMember = member ? TRUE : FALSE;
    return TRUE;
}

void* FreeSid(PSID sid) {
    delete sid;
    return nullptr;
}
