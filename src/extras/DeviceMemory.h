// The extras' view of the device history: what the window records as devices come and go, the names it
// shows, the window's switches, and the History box. Portable; where the history cannot be kept (no file, a
// build without it), Open says why and the extras go on without it.
#pragma once

#include "extras/DeviceMenu.h"
#include "platform/devices/devices.h"
#include "platform/ui/wnd.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace pondwick::extras {

// Window thread only. No call throws or blocks for long (one write to a local file).
class DeviceMemory {
public:
    virtual ~DeviceMemory() = default;

    // The user's history, or null with `why` set to one sentence.
    static std::unique_ptr<DeviceMemory> Open(CString& why);

    // True when the device was never seen before.
    virtual bool RecordJoin(const devices::MacAddress& mac) = 0;
    virtual void RecordSeen(const devices::MacAddress& mac, const CString& hostName, const CString& ip) = 0;
    // Before the machine is asked for the devices' counters: what to hand back with its answer.
    virtual std::int64_t BeginReading() = 0;
    // The machine's counters as it answered; the history counts what they grew by.
    virtual void AddReadings(std::int64_t begun, const std::vector<devices::DeviceUsage>& readings) = 0;
    // The user's label, else the last host name known, else empty.
    virtual CString NameOf(const devices::MacAddress& mac) const = 0;
    virtual bool GetFlag(std::string_view key, bool byDefault) const = 0;
    virtual void SetFlag(std::string_view key, bool value) = 0;
    // Blocking: the History box over `owner`.
    virtual void ShowBox(CWnd& owner) = 0;
};

} // namespace pondwick::extras
