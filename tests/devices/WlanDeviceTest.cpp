/*
 * Tests CWlanDevice's background resolver with hooks standing in for running a console command,
 * sleeping, and looking up a host by address. HooksFor binds the hooks to a shared Script that
 * supplies each tool's output and lookup result and records every call. The device holds the
 * hooks, so the Script lives as long as the resolver does. The resolver runs the flush command
 * first, then repeats a cycle of a 500 ms sleep, an arp -a run and, once a dotted address is
 * known, a lookup. It ends with a debug line that the fixture turns into an event.
 */
#include "clients/WlanDevice.h"

#include "platform/os/codepage.h"
#include "platform/os/debug.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const BYTE kMac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
constexpr WCHAR kArpCommand[] = TEXT("arp -a");
constexpr WCHAR kFlushCommand[] = TEXT("netsh interface ip delete arpcache");
constexpr char kFinished[] = "-----\nCWlanDevice::ArpProc finished...\n";

constexpr char kWithRow[] = "\r\n"
                            "Interface: 10.0.0.7 --- 0x4\r\n"
                            "  Internet Address      Physical Address      Type\r\n"
                            "  10.0.0.1              52-54-00-12-35-02     dynamic\r\n"
                            "\r\n"
                            "Interface: 192.168.137.1 --- 0x11\r\n"
                            "  Internet Address      Physical Address      Type\r\n"
                            "  192.168.137.42        00-1a-2b-3c-4d-5e     dynamic\r\n";
constexpr char kWithoutRow[] = "\r\n"
                               "Interface: 10.0.0.7 --- 0x4\r\n"
                               "  Internet Address      Physical Address      Type\r\n"
                               "  10.0.0.1              52-54-00-12-35-02     dynamic\r\n";
constexpr char kListedTwice[] = "\r\n"
                                "Interface: 10.0.0.7 --- 0x4\r\n"
                                "  Internet Address      Physical Address      Type\r\n"
                                "  10.0.0.9              00-1a-2b-3c-4d-5e     dynamic\r\n"
                                "\r\n"
                                "Interface: 192.168.137.1 --- 0x11\r\n"
                                "  Internet Address      Physical Address      Type\r\n"
                                "  192.168.137.42        00-1a-2b-3c-4d-5e     dynamic\r\n";
// A row whose first column is not an address: the resolver keeps the text as the IP but never
// looks it up.
constexpr char kNotAnAddress[] = "  printer   00-1a-2b-3c-4d-5e   dynamic\r\n";

// What the resolver's surroundings do, scripted per test; shared with the device's hooks, which may outlive
// the test's own view of it by the last release.
struct Script {
    std::vector<std::string> tables; // "arp -a" output by cycle; the last one repeats
    bool toolFails = false;
    // Compared with the count that already includes the current call, so with 2 the first two
    // lookups fail and the third returns the entry.
    int failingLookups = 0; // lookups that fail before one succeeds; -1: all fail
    std::string name;
    int stopInCycle = 0; // the resolver's own sleep of this cycle clears the flag, as a window would

    CWlanDevice* device = nullptr;
    HANDLE finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);

    std::mutex mutex;
    std::vector<WString> commands;    // guarded by mutex
    std::vector<std::string> lookups; // guarded by mutex
    int cycles = 0;                   // guarded by mutex

    // The returned entry and its name live in the Script, so the pointer the resolver receives
    // stays valid while any hook still holds the Script.
    HOSTENT entry{};
    std::string storedName;

    ~Script() { CloseHandle(finished); }
};

CResolverHooks HooksFor(const std::shared_ptr<Script>& script) {
    CResolverHooks hooks;
    hooks.runCommand = [script](LPCWSTR commandLine, std::string* output) {
        std::lock_guard lock(script->mutex);
        script->commands.emplace_back(commandLine);
        // Fails only after recording, so the command still counts in commands.
        if (script->toolFails) {
            return false;
        }
        if (output != nullptr && !script->tables.empty()) {
            // cycles counts sleeps and each cycle sleeps first, so the first arp run reads
            // tables[0]. A call made before any sleep wraps the subtraction to the largest size_t,
            // and min then picks the last table.
            const std::size_t cycle = static_cast<std::size_t>(script->cycles) - 1;
            *output = script->tables[std::min(cycle, script->tables.size() - 1)];
        }
        return true;
    };
    hooks.sleep = [script](DWORD milliseconds) {
        EXPECT_EQ(milliseconds, 500u);
        std::lock_guard lock(script->mutex);
        // A stopInCycle of 0 never matches, because the count is at least 1 after the increment.
        if (++script->cycles == script->stopInCycle) {
            script->device->StopResolver();
        }
    };
    hooks.lookupAddress = [script](const char* address, int length, int type) -> HOSTENT* {
        EXPECT_EQ(length, 4);
        EXPECT_EQ(type, AF_INET);
        std::lock_guard lock(script->mutex);
        const auto* bytes = reinterpret_cast<const BYTE*>(address);
        script->lookups.push_back(std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." +
                                  std::to_string(bytes[2]) + "." + std::to_string(bytes[3]));
        if (script->failingLookups < 0 ||
            static_cast<int>(script->lookups.size()) <= script->failingLookups) {
            return nullptr;
        }
        script->storedName = script->name;
        script->entry.h_name = script->storedName.data();
        return &script->entry;
    };
    return hooks;
}

class WlanDeviceTest : public testing::Test {
protected:
    WlanDeviceTest() {
        // Every debug line is kept, and the finished line sets whichever event the running test
        // last handed over; the destructor removes the capture again.
        pondwick::os::SetDebugOutputCapture([this](std::string_view text) {
            std::lock_guard lock(m_mutex);
            m_debug.emplace_back(text);
            if (text == kFinished && m_finishEvent != nullptr) {
                SetEvent(m_finishEvent);
            }
        });
    }
    ~WlanDeviceTest() override { pondwick::os::SetDebugOutputCapture({}); }

    // The resolver's last word is its debug line. One resolver runs at a time.
    void SignalOnFinish(HANDLE event) {
        std::lock_guard lock(m_mutex);
        m_finishEvent = event;
    }
    // Counts exact finished lines, so a test can check that the resolver reported its end exactly
    // once.
    int FinishedLines() {
        std::lock_guard lock(m_mutex);
        return static_cast<int>(std::count(m_debug.begin(), m_debug.end(), kFinished));
    }

    std::mutex m_mutex;
    std::vector<std::string> m_debug; // guarded by m_mutex
    HANDLE m_finishEvent = nullptr;   // guarded by m_mutex
};

TEST(WlanDevice, FormatsTheMacAddressInUpperCaseHyphenatedPairs) {
    static const struct {
        BYTE mac[6];
        const WCHAR* text;
    } kCases[] = {
        {{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, TEXT("00-1A-2B-3C-4D-5E")},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, TEXT("FF-FF-FF-FF-FF-FF")},
        {{0x00, 0x00, 0x00, 0x00, 0x00, 0x01}, TEXT("00-00-00-00-00-01")},
    };
    for (const auto& c : kCases) {
        auto* device = new CWlanDevice(c.mac);
        // The device holds its MAC in upper case while the scripted tables are lower-case, and the
        // resolver tests below still expect the row to be found, so the search does not depend on
        // case.
        EXPECT_EQ(device->m_strMacAddress, c.text);
        EXPECT_TRUE(device->GetIpAddress().empty());
        EXPECT_TRUE(device->GetHostName().empty());
        EXPECT_FALSE(device->IsResolverRunning());
        EXPECT_FALSE(device->IsRunFlagSet());
        // Devices are freed through Release, never with delete.
        device->Release();
    }
}

TEST_F(WlanDeviceTest, TheResolverReadsTheTablesItIsGiven) {
    static const struct {
        const char* name;
        std::vector<const char*> tables;
        bool toolFails;
        int failingLookups;
        const char* hostName;
        int stopInCycle;
        const WCHAR* ip;
        const WCHAR* host;
        int cycles;
        int lookups;
    } kCases[] = {
        {"row under the second interface at once",
         {kWithRow},
         false,
         0,
         "phone",
         0,
         TEXT("192.168.137.42"),
         TEXT("phone"),
         1,
         1},
        {"row appears in the third table",
         {kWithoutRow, kWithoutRow, kWithRow},
         false,
         0,
         "phone",
         0,
         TEXT("192.168.137.42"),
         TEXT("phone"),
         3,
         1},
        {"row disappears after it was found",
         {kWithRow, kWithoutRow},
         false,
         2,
         "phone",
         0,
         TEXT("192.168.137.42"),
         TEXT("phone"),
         3,
         3},
        {"the same MAC under two interfaces",
         {kListedTwice},
         false,
         0,
         "laptop",
         0,
         TEXT("10.0.0.9"),
         TEXT("laptop"),
         1,
         1},
        {"a lookup that always fails keeps polling",
         {kWithRow},
         false,
         -1,
         "",
         4,
         TEXT("192.168.137.42"),
         TEXT(""),
         4,
         4},
        {"an arp tool that cannot run", {kWithRow}, true, 0, "phone", 3, TEXT(""), TEXT(""), 3, 0},
        {"a host name that is not UTF-8",
         {kWithRow},
         false,
         0,
         "tv-\xFF\xFE-box",
         0,
         TEXT("192.168.137.42"),
         TEXT("tv-\uFFFD\uFFFD-box"),
         1,
         1},
        {"a piece that is no dotted address is never looked up",
         {kNotAnAddress},
         false,
         0,
         "x",
         2,
         TEXT("printer"),
         TEXT(""),
         2,
         0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        auto script = std::make_shared<Script>();
        script->tables.assign(c.tables.begin(), c.tables.end());
        script->toolFails = c.toolFails;
        script->failingLookups = c.failingLookups;
        script->name = c.hostName;
        script->stopInCycle = c.stopInCycle;
        SignalOnFinish(script->finished);

        auto* device = new CWlanDevice(kMac);
        script->device = device;
        // Hooks are set before the start; the script keeps a raw device pointer so the sleep hook
        // can stop the resolver.
        device->SetResolverHooks(HooksFor(script));
        ASSERT_TRUE(device->StartResolver());
        ASSERT_EQ(WaitForSingleObject(script->finished, INFINITE), WAIT_OBJECT_0);

        EXPECT_EQ(device->GetIpAddress(), c.ip);
        EXPECT_EQ(device->GetHostName(), c.host);
        EXPECT_FALSE(device->IsRunFlagSet());
        EXPECT_FALSE(device->IsResolverRunning());
        {
            std::lock_guard lock(script->mutex);
            EXPECT_EQ(script->cycles, c.cycles);
            // One flush plus one arp run per cycle, counted even when the tool fails.
            ASSERT_EQ(script->commands.size(), static_cast<std::size_t>(c.cycles) + 1);
            EXPECT_EQ(script->commands[0], kFlushCommand);
            for (std::size_t i = 1; i < script->commands.size(); ++i) {
                EXPECT_EQ(script->commands[i], kArpCommand);
            }
            EXPECT_EQ(script->lookups.size(), static_cast<std::size_t>(c.lookups));
            for (const std::string& address : script->lookups) {
                // Every lookup was for the address the device ended up with.
                EXPECT_EQ(pondwick::os::Utf8ToUtf16(address), c.ip);
            }
        }
        device->Release();
    }
}

// A sleep that tells the test it has begun and waits for the test's word.
struct Gate {
    // Both events are manual-reset: once release is set, every later Pass returns without waiting,
    // and reached stays set.
    HANDLE reached = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ~Gate() {
        CloseHandle(reached);
        CloseHandle(release);
    }
    void Pass() {
        SetEvent(reached);
        WaitForSingleObject(release, INFINITE);
    }
};

TEST_F(WlanDeviceTest, AFlagClearedMidSleepEndsTheResolverAfterThatCycle) {
    auto script = std::make_shared<Script>();
    script->tables = {kWithRow};
    script->failingLookups = -1;
    SignalOnFinish(script->finished);
    auto gate = std::make_shared<Gate>();

    auto* device = new CWlanDevice(kMac);
    script->device = device;
    CResolverHooks hooks = HooksFor(script);
    // Replaces the sleep so that the first sleep blocks at the gate; it still counts cycles, and
    // the stop comes from the test rather than from stopInCycle.
    hooks.sleep = [script, gate](DWORD) {
        {
            std::lock_guard lock(script->mutex);
            ++script->cycles;
        }
        gate->Pass();
    };
    device->SetResolverHooks(std::move(hooks));
    ASSERT_TRUE(device->StartResolver());

    ASSERT_EQ(WaitForSingleObject(gate->reached, INFINITE), WAIT_OBJECT_0);
    device->StopResolver();
    // The flag is cleared, but the thread is still inside the sleep hook, so the device still
    // reports a running resolver.
    EXPECT_TRUE(device->IsResolverRunning()) << "the resolver cannot end in the middle of a cycle";
    SetEvent(gate->release);
    ASSERT_EQ(WaitForSingleObject(script->finished, INFINITE), WAIT_OBJECT_0);

    std::lock_guard lock(script->mutex);
    EXPECT_EQ(script->cycles, 1);
    EXPECT_EQ(script->commands, (std::vector<WString>{kFlushCommand, kArpCommand}));
    // The cycle that began with the sleep still ran its arp and its failing lookup before the loop
    // checked the flag.
    EXPECT_EQ(script->lookups, std::vector<std::string>{"192.168.137.42"}) << "the cycle ran to its end";
    EXPECT_EQ(device->GetIpAddress(), TEXT("192.168.137.42"));
    EXPECT_FALSE(device->IsResolverRunning());
    device->Release();
}

TEST_F(WlanDeviceTest, AFlagClearedBeforeTheLoopRunsNoCycle) {
    auto script = std::make_shared<Script>();
    script->tables = {kWithRow};
    SignalOnFinish(script->finished);
    auto gate = std::make_shared<Gate>();

    auto* device = new CWlanDevice(kMac);
    script->device = device;
    CResolverHooks hooks = HooksFor(script);
    auto scripted = hooks.runCommand;
    // Holds the resolver only after the flush, which runs before the first cycle, so the stop
    // lands before any sleep.
    hooks.runCommand = [scripted, gate](LPCWSTR commandLine, std::string* output) {
        const bool ran = scripted(commandLine, output);
        if (WStringView(commandLine) == kFlushCommand) {
            gate->Pass();
        }
        return ran;
    };
    device->SetResolverHooks(std::move(hooks));
    ASSERT_TRUE(device->StartResolver());

    ASSERT_EQ(WaitForSingleObject(gate->reached, INFINITE), WAIT_OBJECT_0);
    device->StopResolver();
    SetEvent(gate->release);
    ASSERT_EQ(WaitForSingleObject(script->finished, INFINITE), WAIT_OBJECT_0);

    std::lock_guard lock(script->mutex);
    EXPECT_EQ(script->cycles, 0);
    EXPECT_EQ(script->commands, std::vector<WString>{kFlushCommand});
    EXPECT_TRUE(device->GetIpAddress().empty());
    // The resolver ended without a cycle and still wrote its finished line exactly once.
    EXPECT_EQ(FinishedLines(), 1);
    device->Release();
}

TEST_F(WlanDeviceTest, ADeviceDroppedByTheWindowLivesUntilItsResolverEnds) {
    auto script = std::make_shared<Script>();
    script->tables = {kWithRow};
    script->name = "phone";
    SignalOnFinish(script->finished);
    auto gate = std::make_shared<Gate>();

    auto* device = new CWlanDevice(kMac);
    CResolverHooks hooks = HooksFor(script);
    hooks.sleep = [script, gate](DWORD) {
        {
            std::lock_guard lock(script->mutex);
            ++script->cycles;
        }
        gate->Pass();
    };
    device->SetResolverHooks(std::move(hooks));
    ASSERT_TRUE(device->StartResolver());
    ASSERT_EQ(WaitForSingleObject(gate->reached, INFINITE), WAIT_OBJECT_0);
    // The window goes away without stopping or waiting for the resolver.
    device->Release();
    SetEvent(gate->release);
    // The sanitizers see any use of the device after it was freed.
    ASSERT_EQ(WaitForSingleObject(script->finished, INFINITE), WAIT_OBJECT_0);
    std::lock_guard lock(script->mutex);
    // The lookup still happened, so the resolver carried on after the test's reference was
    // dropped.
    EXPECT_EQ(script->lookups, std::vector<std::string>{"192.168.137.42"});
}

TEST_F(WlanDeviceTest, AResolverStartsOnlyOnceAtATime) {
    auto script = std::make_shared<Script>();
    SignalOnFinish(script->finished);
    auto gate = std::make_shared<Gate>();
    auto* device = new CWlanDevice(kMac);
    CResolverHooks hooks = HooksFor(script);
    // Every command, the flush first, blocks at the gate, so the first resolver is still running
    // when the second start is tried.
    hooks.runCommand = [gate](LPCWSTR, std::string*) {
        gate->Pass();
        return true;
    };
    device->SetResolverHooks(std::move(hooks));
    ASSERT_TRUE(device->StartResolver());
    ASSERT_EQ(WaitForSingleObject(gate->reached, INFINITE), WAIT_OBJECT_0);
    // A second start while one resolver runs is refused.
    EXPECT_FALSE(device->StartResolver());
    device->StopResolver();
    SetEvent(gate->release);
    ASSERT_EQ(WaitForSingleObject(script->finished, INFINITE), WAIT_OBJECT_0);
    device->Release();
}

} // namespace
