// Socket library start-up and clean-up, IPv4 address parsing and reverse name lookup, in the shape the
// system's code calls them. No socket header of the system may be included next to this one. Only portable
// code lives here.
#pragma once

#include "platform/win/types.h"

#ifdef _WIN32
#include <winsock2.h>

// Reverse lookups go through the platform layer: the system's Mobile Hotspot names its clients itself, and
// every other address goes to the system's resolver. Otherwise as the system's call.
HOSTENT* WSAAPI PondwickGetHostByAddr(const char* address, int length, int type);
#define gethostbyaddr PondwickGetHostByAddr
#else
#ifndef AF_INET
inline constexpr int AF_INET = 2;
#endif
#ifndef INADDR_NONE
inline constexpr ULONG INADDR_NONE = 0xFFFFFFFFu;
#endif

inline constexpr int WSANOTINITIALISED = 10093;
inline constexpr int WSAVERNOTSUPPORTED = 10092;
inline constexpr int WSAEAFNOSUPPORT = 10047;
inline constexpr int WSAEFAULT = 10014;
inline constexpr int WSAHOST_NOT_FOUND = 11001;
inline constexpr int WSANO_DATA = 11004;

inline constexpr WORD MAKEWORD(BYTE low, BYTE high) {
    return static_cast<WORD>(low | (high << 8));
}

struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
};

struct HOSTENT {
    char* h_name;
    char** h_aliases;
    short h_addrtype;
    short h_length;
    char** h_addr_list;
};

// Counted: every successful WSAStartup needs one WSACleanup. Versions 1.1 to 2.2 are accepted (the one
// granted is the lower of the one asked for and 2.2). Returns 0 or a WSA error code.
int WSAStartup(WORD versionRequested, WSADATA* data);
// Returns 0, or -1 with WSANOTINITIALISED when there was no start-up to end.
int WSACleanup();
// The error of this thread's last failed socket call.
int WSAGetLastError();

// Parses an IPv4 address in the dotted forms the platform accepts (a.b.c.d, a.b.c, a.b, a; each part decimal,
// octal with a leading 0 or hexadecimal with 0x). Returns the address in network byte order, or INADDR_NONE
// for anything else. Needs no start-up.
ULONG inet_addr(const char* text);

// Reverse lookup of a 4-byte IPv4 address (network byte order) with `type` AF_INET. Returns null on failure
// (the reason in WSAGetLastError). The result lives in storage of the calling thread, valid until that
// thread's next call, so resolvers on many threads may call it at once. Blocks while a name server answers.
HOSTENT* gethostbyaddr(const char* address, int length, int type);
#endif
