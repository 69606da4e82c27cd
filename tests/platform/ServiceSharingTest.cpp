// The sharing backend of this computer's machine against a service in the test: what each reply of the
// sharing requests becomes, failures and malformed replies included.
#include "FakeService.h"
#include "platform/machine/machine.h"
#include "platform/sharing/backend.h"
#include "platform/win/errors.h"
#include "platform/win/guid.h"

#include <map>

#include <gtest/gtest.h>

namespace {

using pondwick::sharing::ConnectionRecord;
using pondwick::sharing::EnumerationPass;
using pondwick::sharing::SharingSide;

// Two fixed GUIDs that are only sent as text and compared.
constexpr GUID kUplink{0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
constexpr GUID kHotspot{0x7A3B9C21, 0x5E4D, 0x4F60, {0x9A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x60, 0x71}};
// What every malformed reply is expected to become.
constexpr HRESULT kMalformed = HRESULT_FROM_WIN32(ERROR_INVALID_DATA);

// Answers each request with the reply the test set for it; "FAIL 22" to anything else.
class Sharing : public testing::Test {
protected:
    // Keeps the machine in m_machine for as long as the fixture lives, next to the backend it
    // hands out.
    std::unique_ptr<pondwick::sharing::SharingBackend> Backend() {
        m_machine = pondwick::machine::CreateLinuxMachine(m_service.SocketPath());
        return m_machine->CreateSharingBackend();
    }

    std::mutex m_mutex;
    std::map<std::string, std::string> m_replies; // guarded by m_mutex
    // Declared after m_mutex and m_replies, so the service is built after them and destroyed
    // before them. Both the lambda and Reply take the lock, so replies can be set while the
    // service runs.
    FakeService m_service{[this](const std::string& request) {
        std::lock_guard lock(m_mutex);
        const auto it = m_replies.find(request);
        return it == m_replies.end() ? std::string("FAIL 22") : it->second;
    }};
    std::unique_ptr<pondwick::machine::Machine> m_machine;

    void Reply(const std::string& request, const std::string& reply) {
        std::lock_guard lock(m_mutex);
        m_replies[request] = reply;
    }
};

// OK 1 means installed, and CONNECTIONS lists one GUID per line. In the CONNECTION reply, name and
// device are UTF-8 hex that ReadConnection turns into UTF-16. status=2 and media=3 become
// NCS_CONNECTED and NCM_LAN, and sharing=public becomes SharingSide::Public.
TEST_F(Sharing, ReadsTheMachinesConnections) {
    Reply("SHARING_INSTALLED", "OK 1");
    Reply("CONNECTIONS", "OK\n" + GuidToString(kUplink) + "\n" + GuidToString(kHotspot));
    // "eth0" and "Wi-Fi é" in UTF-8 hex.
    Reply("CONNECTION " + GuidToString(kUplink),
          "OK\nname_hex=65746830\ndevice_hex=57692d466920c3a9\nstatus=2\nmedia=3\ncharacteristics=1\n"
          "sharing=public");
    const auto backend = Backend();

    bool installed = false;
    ASSERT_EQ(backend->QueryInstalled(&installed), S_OK);
    EXPECT_TRUE(installed);
    std::vector<GUID> connections;
    ASSERT_EQ(backend->ListConnections(EnumerationPass::First, &connections), S_OK);
    ASSERT_EQ(connections.size(), 2u);
    EXPECT_EQ(connections[0], kUplink);
    EXPECT_EQ(connections[1], kHotspot);

    ConnectionRecord record;
    ASSERT_EQ(backend->ReadConnection(kUplink, &record), S_OK);
    EXPECT_EQ(record.guid, kUplink);
    EXPECT_EQ(record.name, WString(TEXT("eth0")));
    EXPECT_EQ(record.deviceName, WString(TEXT("Wi-Fi \u00e9")));
    EXPECT_EQ(record.status, NCS_CONNECTED);
    EXPECT_EQ(record.mediaType, NCM_LAN);
    EXPECT_EQ(record.characteristics, 1u);
    EXPECT_EQ(record.sharing, SharingSide::Public);

    Reply("SHARE " + GuidToString(kHotspot) + " private", "OK");
    EXPECT_EQ(backend->SetSharing(kHotspot, SharingSide::Private), S_OK);
    // A side is sent as its lower-case word. With no reply set for off, the fixture's FAIL 22
    // comes back as HRESULT_FROM_WIN32(22), and the request log shows that off was still sent.
    EXPECT_EQ(backend->SetSharing(kHotspot, SharingSide::Off), HRESULT_FROM_WIN32(22)); // "off" not set
    const auto requests = m_service.Requests();
    EXPECT_NE(std::find(requests.begin(), requests.end(), "SHARE " + GuidToString(kHotspot) + " off"),
              requests.end());
}

// One backend serves every case, and each case only replaces the reply to its own request. A
// decimal FAIL code becomes HRESULT_FROM_WIN32 of it; for example, 1062 becomes 0x80070000 | 0x426
// = 0x80070426. A hex code with the failure bit passes through unchanged. Zero, words, or a hex
// code without the failure bit give kMalformed.
TEST_F(Sharing, EachReplyBecomesItsResult) {
    const std::string connection = "CONNECTION " + GuidToString(kUplink);
    const std::string fields = "name_hex=61\ndevice_hex=62\nstatus=0\nmedia=3\ncharacteristics=0\n";
    const struct {
        const char* what;
        std::string request;
        std::string reply;
        HRESULT expected;
    } kCases[] = {
        {"installed, no", "SHARING_INSTALLED", "OK 0", S_OK},
        {"installed, an answer that is neither", "SHARING_INSTALLED", "OK 2", kMalformed},
        {"installed, no answer at all", "SHARING_INSTALLED", "OK", kMalformed},
        {"a Win32 code in decimal", "SHARING_INSTALLED", "FAIL 1062", HRESULT_FROM_WIN32(1062)},
        {"an HRESULT in hexadecimal", "SHARING_INSTALLED", "FAIL 0x80040154",
         static_cast<HRESULT>(0x80040154u)},
        {"a hexadecimal code that is no failure", "SHARING_INSTALLED", "FAIL 0x5", kMalformed},
        {"a failure without a code", "SHARING_INSTALLED", "FAIL", kMalformed},
        {"a failure with code 0", "SHARING_INSTALLED", "FAIL 0", kMalformed},
        {"a failure with words", "SHARING_INSTALLED", "FAIL busy", kMalformed},
        {"neither OK nor FAIL", "SHARING_INSTALLED", "PONG", kMalformed},
        {"no connections", "CONNECTIONS", "OK", S_OK},
        {"a connection that is no GUID", "CONNECTIONS", "OK\nnot-a-guid", kMalformed},
        {"connections after words", "CONNECTIONS", "OK 2\n{x}", kMalformed},
        {"an unknown connection", connection, "FAIL 1168", HRESULT_FROM_WIN32(ERROR_NOT_FOUND)},
        {"every field", connection, "OK\n" + fields + "sharing=off", S_OK},
        {"fields in any order, unknown ones ignored", connection, "OK\nsharing=private\nspeed=100\n" + fields,
         S_OK},
        {"a field missing", connection, "OK\nname_hex=61\ndevice_hex=62\nstatus=0\nmedia=3\nsharing=off",
         kMalformed},
        {"a side that is none", connection, "OK\n" + fields + "sharing=both", kMalformed},
        {"a name that is not hex", connection, "OK\n" + fields + "sharing=off\nname_hex=6", kMalformed},
        {"a number that is none", connection, "OK\n" + fields + "sharing=off\nstatus=two", kMalformed},
        {"a line without =", connection, "OK\n" + fields + "sharing=off\nbroken", kMalformed},
        {"sharing refused", "SHARE " + GuidToString(kUplink) + " public", "FAIL 183",
         HRESULT_FROM_WIN32(183)},
        {"the caller refused", "SHARE " + GuidToString(kUplink) + " public", "FAIL 5",
         HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)},
    };
    const auto backend = Backend();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        Reply(c.request, c.reply);
        HRESULT result;
        if (c.request == "SHARING_INSTALLED") {
            // Starts true, so a successful OK 0 is seen to write false.
            bool installed = true;
            result = backend->QueryInstalled(&installed);
            if (result == S_OK) {
                EXPECT_FALSE(installed);
            }
        } else if (c.request == "CONNECTIONS") {
            // Starts with one entry, so a success must clear the list and a failure must leave it
            // as it was.
            std::vector<GUID> connections{kHotspot};
            result = backend->ListConnections(EnumerationPass::Later, &connections);
            if (result == S_OK) {
                EXPECT_TRUE(connections.empty());
            } else {
                EXPECT_EQ(connections.size(), 1u) << "a failed list leaves the caller's alone";
            }
        } else if (c.request == connection) {
            ConnectionRecord record;
            // A failed read must write nothing into the record, which this marker shows.
            record.name = TEXT("untouched");
            result = backend->ReadConnection(kUplink, &record);
            if (result == S_OK) {
                EXPECT_EQ(record.name, WString(TEXT("a")));
                EXPECT_EQ(record.deviceName, WString(TEXT("b")));
            } else {
                EXPECT_EQ(record.name, WString(TEXT("untouched")));
            }
        } else {
            result = backend->SetSharing(kUplink, SharingSide::Public);
        }
        EXPECT_EQ(result, c.expected);
    }
}

// A socket path with no listener gives HRESULT_FROM_WIN32(ERROR_SERVICE_NOT_ACTIVE) for each call.
// The last check pins that value at 0x80070426: 0x80070000 with the Win32 code in the low 16 bits.
TEST(SharingService, NotRunningIsTheServiceThatCannotBeStarted) {
    TempFolder folder;
    const auto machine = pondwick::machine::CreateLinuxMachine((folder.Path() / "none.sock").string());
    const auto backend = machine->CreateSharingBackend();
    bool installed = false;
    EXPECT_EQ(backend->QueryInstalled(&installed), HRESULT_FROM_WIN32(ERROR_SERVICE_NOT_ACTIVE));
    std::vector<GUID> connections;
    EXPECT_EQ(backend->ListConnections(EnumerationPass::First, &connections),
              HRESULT_FROM_WIN32(ERROR_SERVICE_NOT_ACTIVE));
    EXPECT_EQ(static_cast<DWORD>(HRESULT_FROM_WIN32(ERROR_SERVICE_NOT_ACTIVE)), 0x80070426u);
}

// Although every request would be answered OK 1, a refused peer makes both a query and a change
// return access denied.
TEST(SharingService, ARefusedCallerIsDeniedOnEveryCall) {
    FakeService service([](const std::string&) { return std::string("OK 1"); }, FakeService::Peers::Refused);
    const auto machine = pondwick::machine::CreateLinuxMachine(service.SocketPath());
    const auto backend = machine->CreateSharingBackend();
    bool installed = false;
    EXPECT_EQ(backend->QueryInstalled(&installed), HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
    EXPECT_EQ(backend->SetSharing(kUplink, SharingSide::Public), HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
}

} // namespace
