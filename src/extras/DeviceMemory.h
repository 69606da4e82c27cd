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
    // The machine's counters for the device as just read; the history counts what they grew by.
    virtual void AddReading(const devices::MacAddress& mac, std::uint64_t received, std::uint64_t sent) = 0;
    // While the returned scope lives, the calls above are one write, and another window's refresh waits for
    // it: a refresh that reads the machine's counters within it adds them in the order they were read.
    class Refresh {
    public:
        virtual ~Refresh() = default;
    };
    [[nodiscard]] virtual std::unique_ptr<Refresh> BeginRefresh() = 0;
    // The user's label, else the last host name known, else empty.
    virtual CString NameOf(const devices::MacAddress& mac) const = 0;
    virtual bool GetFlag(std::string_view key, bool byDefault) const = 0;
    virtual void SetFlag(std::string_view key, bool value) = 0;
    // Blocking: the History box over `owner`.
    virtual void ShowBox(CWnd& owner) = 0;
};

} // namespace pondwick::extras
