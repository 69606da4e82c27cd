#include "clients/WlanDevice.h"

#include "clients/ArpTable.h"
#include "clients/RunConsoleCommand.h"
#include "platform/os/codepage.h"
#include "platform/os/critical_section_lock.h"
#include "platform/os/debug.h"
#include "platform/os/hex.h"
#include "platform/os/thread.h"

#include <chrono>
#include <mutex>
#include <utility>

namespace {

using pondwick::os::CriticalSectionLock;

// No sleep hook: the device's own pause, which a stop cuts short.
CResolverHooks DefaultHooks() {
    return CResolverHooks{RunConsoleCommand, nullptr, gethostbyaddr};
}

// Empty members of `hooks` take the defaults.
CResolverHooks WithDefaults(CResolverHooks hooks) {
    const CResolverHooks defaults = DefaultHooks();
    if (!hooks.runCommand) {
        hooks.runCommand = defaults.runCommand;
    }
    if (!hooks.lookupAddress) {
        hooks.lookupAddress = defaults.lookupAddress;
    }
    return hooks;
}

std::mutex g_newDeviceHooksMutex;
CResolverHooks g_newDeviceHooks; // guarded by g_newDeviceHooksMutex; empty members mean the defaults

// Devices are made on the wireless service's thread while a test may be changing the set.
CResolverHooks HooksForNewDevice() {
    CResolverHooks hooks;
    {
        std::lock_guard lock(g_newDeviceHooksMutex);
        hooks = g_newDeviceHooks;
    }
    return WithDefaults(std::move(hooks));
}

// The C library's lower-casing in the C locale changes only A to Z.
WString ToLowerAscii(WString text) {
    for (WCHAR& unit : text) {
        if (unit >= TEXT('A') && unit <= TEXT('Z')) {
            unit = static_cast<WCHAR>(unit - TEXT('A') + TEXT('a'));
        }
    }
    return text;
}

} // namespace

CWlanDevice::CWlanDevice(const BYTE* macAddress) : m_MacAddress{}, m_Hooks(HooksForNewDevice()) {
    for (int i = 0; i < 6; ++i) {
        m_MacAddress[i] = macAddress[i];
    }
    InitializeCriticalSection(&m_Lock);
    FormatMacAddress();
}

CWlanDevice::~CWlanDevice() {
    // The resolver holds a reference while it runs, so no thread can be using the device here.
    HANDLE thread = InterlockedExchangePointer(&m_hThread, nullptr);
    if (thread != nullptr) {
        CloseHandle(thread);
    }
    InterlockedExchange(&m_bRunning, 0);
    DeleteCriticalSection(&m_Lock);
}

void CWlanDevice::FormatMacAddress() {
    m_strMacAddress =
        pondwick::os::Utf8ToUtf16(pondwick::os::FormatMacAddress(m_MacAddress, pondwick::os::HexCase::Upper));
}

void CWlanDevice::SetHooksForNewDevices(CResolverHooks hooks) {
    std::lock_guard lock(g_newDeviceHooksMutex);
    g_newDeviceHooks = std::move(hooks);
}

void CWlanDevice::SetResolverHooks(CResolverHooks hooks) {
    m_Hooks = WithDefaults(std::move(hooks));
}

bool CWlanDevice::StartResolver() {
    if (IsResolverRunning()) {
        return false;
    }
    InterlockedExchange(&m_bRunning, 1);
    AddRef(); // the running resolver's own reference, released by ThreadProc
    HANDLE thread = nullptr;
    {
        // The resolver's end takes this lock too, so it cannot clear the handle before it is stored.
        CriticalSectionLock guard(m_Lock);
        thread = CreateThread(nullptr, 0, ThreadProc, this, 0, nullptr);
        InterlockedExchangePointer(&m_hThread, thread);
    }
    if (thread == nullptr) {
        Release();
        return false;
    }
    return true;
}

void CWlanDevice::StopResolver() {
    InterlockedExchange(&m_bRunning, 0);
    // Taken once after the flag is cleared, so a pause that is about to begin sees the flag instead.
    { std::lock_guard lock(m_wakeMutex); }
    m_wake.notify_all();
}

void CWlanDevice::PauseBeforeCycle() {
    if (m_Hooks.sleep) {
        m_Hooks.sleep(kPollMilliseconds);
        return;
    }
    std::unique_lock lock(m_wakeMutex);
    m_wake.wait_for(lock, std::chrono::milliseconds(kPollMilliseconds), [this] { return !IsRunFlagSet(); });
}

bool CWlanDevice::IsResolverRunning() const {
    return InterlockedReadPointer(&m_hThread) != nullptr;
}

bool CWlanDevice::IsRunFlagSet() const {
    return InterlockedRead(&m_bRunning) != 0;
}

WString CWlanDevice::GetIpAddress() const {
    CriticalSectionLock guard(m_Lock);
    return m_strIpAddress;
}

WString CWlanDevice::GetHostName() const {
    CriticalSectionLock guard(m_Lock);
    return m_strHostName;
}

void CWlanDevice::SetIpAddress(WStringView ip) {
    WString copy(ip); // allocated outside the lock
    CriticalSectionLock guard(m_Lock);
    m_strIpAddress.swap(copy);
}

DWORD CWlanDevice::ThreadProc(LPVOID parameter) {
    auto* device = static_cast<CWlanDevice*>(parameter);
    if (device != nullptr) {
        device->ArpProc();
        device->Release();
    }
    return 0;
}

void CWlanDevice::ArpProc() {
    const WString mac = m_strMacAddress;
    if (mac.empty()) {
        EndResolver();
        return;
    }
    // Stale entries must not answer for the new client. Blocks until the tool has ended.
    m_Hooks.runCommand(TEXT("netsh interface ip delete arpcache"), nullptr);
    // The tool prints physical addresses as lower-case hyphenated pairs.
    const WString macPiece = ToLowerAscii(mac);
    SetIpAddress({});

    // The flag is tested between cycles only: a cycle that has begun always runs to its end.
    while (IsRunFlagSet()) {
        PauseBeforeCycle();
        std::string output;
        m_Hooks.runCommand(TEXT("arp -a"), &output); // blocks; its result is of no use, the output says all
        const WString table = WidenArpOutput(output);
        const WStringView ip = FindIpAddressInArpTable(table, macPiece);
        if (!ip.empty()) {
            SetIpAddress(ip);
        }
        if (!GetIpAddress().empty()) {
            ResolveHostName(); // blocks while a name server answers
        }
        if (!GetHostName().empty()) {
            break;
        }
    }
    EndResolver();
    OutputDebugStringW(TEXT("-----\nCWlanDevice::ArpProc finished...\n"));
}

void CWlanDevice::ResolveHostName() {
    const std::string ip = pondwick::os::Utf16ToUtf8(GetIpAddress());
    if (ip.empty()) {
        return;
    }
    const ULONG address = inet_addr(ip.c_str());
    // A text that is not a dotted address parses to the broadcast address, which some resolvers do name;
    // such a text must not gain a host name.
    if (address == INADDR_NONE && ip != "255.255.255.255") {
        return;
    }
    const HOSTENT* host = m_Hooks.lookupAddress(reinterpret_cast<const char*>(&address), 4, AF_INET);
    if (host == nullptr || host->h_name == nullptr) {
        return;
    }
    // A name that is not valid UTF-8 keeps its readable parts; the invalid bytes become U+FFFD.
    WString name = pondwick::os::Utf8ToUtf16(host->h_name);
    CriticalSectionLock guard(m_Lock);
    m_strHostName.swap(name);
}

void CWlanDevice::EndResolver() {
    HANDLE thread = nullptr;
    {
        CriticalSectionLock guard(m_Lock);
        InterlockedExchange(&m_bRunning, 0);
        thread = InterlockedExchangePointer(&m_hThread, nullptr);
    }
    if (thread != nullptr) {
        CloseHandle(thread);
    }
}
