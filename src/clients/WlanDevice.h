// One joined client of the hotspot, by MAC address, and the resolver thread that finds its IP address in
// the ARP table and its host name by reverse lookup.
#pragma once

#include "core/RefObject.h"
#include "platform/net/sockets.h"
#include "platform/os/sync.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

// What the resolver calls outside itself. Tests replace them; the defaults are the console runner, a pause
// that a stop cuts short, and the socket library's reverse lookup.
struct CResolverHooks {
    std::function<bool(LPCWSTR commandLine, std::string* output)> runCommand;
    std::function<void(DWORD milliseconds)> sleep;
    std::function<HOSTENT*(const char* address, int length, int type)> lookupAddress;
};

class CWlanDevice final : public CRefObject {
public:
    // The resolver's polling interval.
    static constexpr DWORD kPollMilliseconds = 500;

    explicit CWlanDevice(const BYTE* macAddress);
    ~CWlanDevice() override;

    // Replaces the default hooks; only before the resolver starts.
    void SetResolverHooks(CResolverHooks hooks);
    // For tests that reach devices only through the objects that make them (the notification sink): the hooks
    // every device made from now on starts with, empty members keeping their defaults. An empty set restores
    // the defaults; devices made earlier keep what they have. Any thread.
    static void SetHooksForNewDevices(CResolverHooks hooks);

    // Window thread. Sets the run flag and starts the resolver thread, whose handle the device keeps until
    // the resolver ends. The running resolver holds a reference of its own, taken here before the thread
    // starts, so the window may drop the device at any time without waiting. Returns false when no thread
    // could be started; the flag then stays set, as there is no resolver to clear it.
    bool StartResolver();
    // Window thread. Asks the resolver to end after its current cycle; a cycle still in its pause goes on at
    // once, so that the window, which waits for the end, is not kept waiting for the pause.
    void StopResolver();
    // True until the resolver has ended (its last step clears the handle); a window that has stopped the
    // resolver polls this before it treats the device as finished.
    bool IsResolverRunning() const;
    bool IsRunFlagSet() const;

    // Whole copies, never a text that the resolver is half-way through writing. Any thread.
    WString GetIpAddress() const;
    WString GetHostName() const;

    // The thread routine. The parameter is the device with one reference that the routine takes over and
    // releases when the resolver has ended.
    static DWORD ThreadProc(LPVOID parameter);

    BYTE m_MacAddress[6];
    // "00-1A-2B-3C-4D-5E": made once at construction, never changed, so any thread may read it.
    WString m_strMacAddress;

private:
    void FormatMacAddress();
    // The resolver loop; on the device's own thread only.
    void ArpProc();
    void ResolveHostName();
    // The resolver's last step: clears the flag, then the handle (closing it).
    void EndResolver();
    void SetIpAddress(WStringView ip);
    // The pause at the start of each cycle.
    void PauseBeforeCycle();

    CResolverHooks m_Hooks; // set before the resolver starts, read only by it afterwards

    // Serialises the resolver's writes of the two texts with other threads' reads, and the start of the
    // resolver with its end, so that the handle is stored before the resolver can clear it.
    mutable CRITICAL_SECTION m_Lock;
    WString m_strIpAddress; // guarded by m_Lock; written only by the resolver
    WString m_strHostName;  // guarded by m_Lock; written only by the resolver

    HANDLE volatile m_hThread = nullptr; // interlocked; stored by the starter, cleared by the resolver's end
    volatile LONG m_bRunning = 0; // interlocked; set and cleared by the window, cleared by the resolver
    // Wakes the default pause when the flag is cleared.
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
};
