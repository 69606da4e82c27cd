#include "StormFixture.h"

#include "platform/net/hostnames.h"
#include "platform/net/sockets.h"
#include "platform/os/codepage.h"
#include "platform/os/fault.h"
#include "platform/ui/testing.h"
#include "res/Resources.h"
#include "sim/common/SimMachine.h"
#include "tools/common/ArpTool.h"

#include <cstdio>

namespace pondwick::test {
namespace {

// The poll interval the resolvers get here instead of half a second.
constexpr std::chrono::milliseconds kPollInterval{50};
// Long enough for a slow sanitizer build on a busy machine, short of the test runner's own limit.
constexpr std::chrono::seconds kWatchdogBound{240};
constexpr int kWaitLimitMs = 120 * 1000;

constexpr std::string_view kResolverEnd = "-----\nCWlanDevice::ArpProc finished...\n";
constexpr WStringView kDevicePrefix = TEXT("Device \"");
const WStringView kStateLines[] = {
    TEXT("Hosted network is now started."),
    TEXT("Hosted network is now stopped."),
    TEXT("Hosted network is not available on current NIC(s)."),
    TEXT("Hosted network is available on current NIC(s)."),
};

// The line of an activity log entry about a notification, without its stamp; empty for every other debug
// text.
WString NotificationLine(std::string_view text) {
    const std::optional<WString> line = ActivityLine(text);
    if (!line) {
        return {};
    }
    if (line->starts_with(kDevicePrefix)) {
        return *line;
    }
    for (const WStringView state : kStateLines) {
        if (*line == state) {
            return *line;
        }
    }
    return {};
}

// Names the service's clients, and no other address, so that no lookup leaves the machine.
class ServiceNames final : public net::HostNameSource {
public:
    explicit ServiceNames(sim::WlanService& service) : m_service(service) {}
    bool LookUp(const BYTE (&address)[4], std::string* name) override {
        char ip[16];
        std::snprintf(ip, sizeof ip, "%u.%u.%u.%u", address[0], address[1], address[2], address[3]);
        if (const std::optional<std::string> found = m_service.ResolveName(ip)) {
            *name = *found;
        }
        return true;
    }

private:
    sim::WlanService& m_service;
};

// The console tools a resolver runs, answered by the service in the test: the cache flush and the table.
bool RunToolOnService(sim::WlanService& service, LPCWSTR commandLine, std::string* output) {
    const WString command = commandLine;
    if (command == TEXT("netsh interface ip delete arpcache")) {
        service.FlushArp();
        return true;
    }
    if (command != TEXT("arp -a")) {
        return false;
    }
    tools::ArpInterface table{"192.168.137.1", 0x11, {}};
    for (const sim::ArpEntry& entry : service.ArpTable()) {
        tools::ArpEntry row;
        row.address = entry.ip;
        std::copy(std::begin(entry.mac), std::end(entry.mac), row.mac.begin());
        table.entries.push_back(row);
    }
    if (output != nullptr) {
        *output = tools::FormatArpInterface(table);
    }
    return true;
}

} // namespace

void ResolverPacing::Poll() {
    std::unique_lock lock(m_mutex);
    const std::uint64_t generation = m_wakeGeneration;
    m_wake.wait_for(lock, kPollInterval, [&] { return m_wakeGeneration != generation; });
}

void ResolverPacing::AwaitResolverEnd(DWORD boundMs) {
    std::unique_lock lock(m_mutex);
    // The departing device's resolver may be between polls: it finishes its cycle at once.
    ++m_wakeGeneration;
    m_wake.notify_all();
    // An end counted since the last return may be the awaited one (it can come between the window's look
    // at the device and this wait); the window looks again either way.
    m_endChange.wait_for(lock, std::chrono::milliseconds(boundMs),
                         [&] { return m_ended.load() != m_endedSeen; });
    m_endedSeen = m_ended.load();
}

void ResolverPacing::ResolverEnded() {
    {
        std::lock_guard lock(m_mutex);
        m_ended.fetch_add(1);
    }
    m_endChange.notify_all();
}

bool ResolverPacing::WaitEnded(int count, std::chrono::seconds bound) {
    std::unique_lock lock(m_mutex);
    return m_endChange.wait_for(lock, bound, [&] { return m_ended.load() >= count; });
}

StormToolkit::StormToolkit() {
    ui::test::StartToolkit(res::Module());
}

void StormTest::SetUp() {
    WriteMachine(sim::FreshMachine().connections);
    std::string error;
    ASSERT_TRUE(sim::SaveMachineSettings(sim::MachineSettings{}, &error)) << error;
    WSADATA data{};
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 0), &data), 0);

    wlansvc::SetBackendForTesting(&m_backend);
    // A client's ARP entry is back as soon as the cache has been flushed, so a client with an address is
    // found in the first poll.
    m_service.SetArpDelay(std::chrono::milliseconds(0));
    m_recorder = m_service.AddListener([this](const wlansvc::Notification& notification) {
        {
            std::lock_guard lock(m_mutex);
            m_sent.push_back(notification);
            m_sentCount.store(static_cast<int>(m_sent.size()));
        }
        m_journalChange.notify_all();
    });
    CResolverHooks hooks;
    hooks.runCommand = [this](LPCWSTR commandLine, std::string* output) {
        return RunToolOnService(m_service, commandLine, output);
    };
    hooks.sleep = [this](DWORD) { m_pacing.Poll(); };
    CWlanDevice::SetHooksForNewDevices(hooks);
    net::SetHostNameSource(std::make_shared<ServiceNames>(m_service));
    m_pWatchdog = std::make_unique<Watchdog>(kWatchdogBound, [this] { return Describe(); });
}

void StormTest::TearDown() {
    if (m_pWatchdog) {
        m_pWatchdog->Phase("tear-down: window destroyed, resolvers ending");
    }
    m_pDlg.reset();
    // Each resolver the window started was told to end and reports its end once. The hooks, the capture and
    // the service must outlive them all.
    EXPECT_TRUE(m_pacing.WaitEnded(m_joinsHandled.load(), std::chrono::seconds(60)))
        << "a resolver did not end: " << Describe();
    m_pWatchdog.reset();
    net::SetHostNameSource(net::DefaultHostNameSource());
    CWlanDevice::SetHooksForNewDevices({});
    m_service.RemoveListener(m_recorder);
    wlansvc::SetBackendForTesting(nullptr);
    os::ClearCallFailures();
    WSACleanup();
}

void StormTest::OnDebugText(std::string_view text) {
    if (text == kResolverEnd) {
        m_pacing.ResolverEnded();
        return;
    }
    WString line = NotificationLine(text);
    if (line.empty()) {
        return;
    }
    if (line.ends_with(TEXT("joined the hosted network"))) {
        m_joinsHandled.fetch_add(1);
    }
    {
        std::lock_guard lock(m_mutex);
        m_handled.push_back(std::move(line));
        m_handledCount.store(static_cast<int>(m_handled.size()));
    }
    m_journalChange.notify_all();
}

void StormTest::WithWindow(const std::function<void()>& body) {
    ui::test::RunModal(*m_pDlg, body);
}

bool StormTest::WaitFor(const std::function<bool()>& done) {
    const bool reached = ui::test::ProcessMessagesUntil(done, kWaitLimitMs);
    EXPECT_TRUE(reached) << "the window never reached the expected state: " << Describe();
    return reached;
}

std::vector<wlansvc::Notification> StormTest::Sent() {
    std::lock_guard lock(m_mutex);
    return m_sent;
}

void StormTest::AwaitSent(int count, const std::atomic<bool>& stop) {
    std::unique_lock lock(m_mutex);
    m_journalChange.wait(lock, [&] { return static_cast<int>(m_sent.size()) >= count || stop.load(); });
}

void StormTest::AwaitHandled(int count, const std::atomic<bool>& release) {
    std::unique_lock lock(m_mutex);
    m_journalChange.wait(lock, [&] { return static_cast<int>(m_handled.size()) >= count || release.load(); });
}

void StormTest::Raise(std::atomic<bool>& flag) {
    {
        std::lock_guard lock(m_mutex);
        flag.store(true);
    }
    m_journalChange.notify_all();
}

std::vector<WString> StormTest::Handled() {
    std::lock_guard lock(m_mutex);
    return m_handled;
}

WString StormTest::LastHandled() {
    std::lock_guard lock(m_mutex);
    return m_handled.empty() ? WString() : m_handled.back();
}

std::string StormTest::Describe() {
    std::string text =
        "sent by the service: " + std::to_string(m_sentCount.load()) +
        "; notification lines handled by the window: " + std::to_string(m_handledCount.load()) +
        "; joins handled (resolvers started): " + std::to_string(m_joinsHandled.load()) +
        "; resolvers ended: " + std::to_string(m_pacing.EndedCount());
    // The journal's lock may be the one that is stuck.
    std::unique_lock lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        return text + "; the journal is locked";
    }
    text += "; last lines handled:";
    const std::size_t from = m_handled.size() > 5 ? m_handled.size() - 5 : 0;
    for (std::size_t i = from; i < m_handled.size(); ++i) {
        text += "\n  " + os::Utf16ToUtf8(m_handled[i]);
    }
    return text;
}

} // namespace pondwick::test
