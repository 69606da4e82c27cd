// Membership of the built-in Administrators group, in the shape the program checks it. Only portable code
// lives here.
#pragma once

#include "platform/win/types.h"

#ifdef _WIN32
// The platform's own calls; the authority is a variable because the call takes it by non-const pointer.
inline SID_IDENTIFIER_AUTHORITY SECURITY_NT_AUTHORITY_VALUE = SECURITY_NT_AUTHORITY;
#else
struct SID;
using PSID = SID*;

struct SID_IDENTIFIER_AUTHORITY {
    BYTE Value[6];
};

inline constexpr SID_IDENTIFIER_AUTHORITY SECURITY_NT_AUTHORITY_VALUE{{0, 0, 0, 0, 0, 5}};
inline constexpr DWORD SECURITY_BUILTIN_DOMAIN_RID = 32;
inline constexpr DWORD DOMAIN_ALIAS_RID_ADMINS = 544;

// Only the built-in Administrators alias can be built; any other identity fails with ERROR_NOT_SUPPORTED.
BOOL AllocateAndInitializeSid(const SID_IDENTIFIER_AUTHORITY* authority, BYTE subAuthorityCount,
                              DWORD subAuthority0, DWORD subAuthority1, DWORD subAuthority2,
                              DWORD subAuthority3, DWORD subAuthority4, DWORD subAuthority5,
                              DWORD subAuthority6, DWORD subAuthority7, PSID* sid);
// `token` must be null (the calling thread's). The current machine answers: the simulated one as it is
// configured (a member unless told otherwise); this computer's when pondwick-hostd serves us (root and the
// members of its group), which the call asks it. Blocks.
BOOL CheckTokenMembership(HANDLE token, PSID sid, BOOL* isMember);
void* FreeSid(PSID sid);
#endif
