// Administrators membership: what the current machine says. Only POSIX code lives here.
#include "platform/security/membership.h"

#include "platform/machine/machine.h"
#include "platform/os/handle.h"
#include "platform/win/errors.h"

#include <cstring>
#include <new>

// Holds only the authority and the two sub-authorities of the one identity
// AllocateAndInitializeSid accepts; nothing in this file reads these fields back.
struct SID {
    SID_IDENTIFIER_AUTHORITY authority;
    DWORD subAuthorities[2];
};

BOOL AllocateAndInitializeSid(const SID_IDENTIFIER_AUTHORITY* authority, BYTE subAuthorityCount,
                              DWORD subAuthority0, DWORD subAuthority1, DWORD subAuthority2,
                              DWORD subAuthority3, DWORD subAuthority4, DWORD subAuthority5,
                              DWORD subAuthority6, DWORD subAuthority7, PSID* sid) {
    if (sid == nullptr || authority == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Matches only when the authority equals the NT authority byte for byte, exactly two
    // sub-authorities come as builtin domain then admins alias, and sub-authorities 2 to 7 are
    // zero; OR-ing them gives zero only when each one is zero.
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
    // The nothrow new gives null instead of throwing, so a failed allocation becomes FALSE with a
    // last error.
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
    // Blocks while the machine's service answers.
    *isMember = pondwick::machine::CurrentMachine().IsAdministrator() ? TRUE : FALSE;
    return TRUE;
}

void* FreeSid(PSID sid) {
    // Plain delete matches the new above, and deleting null does nothing; the result is always
    // null.
    delete sid;
    return nullptr;
}
