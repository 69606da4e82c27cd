/*
 * Checks the platform's sockets layer: dotted address parsing, library start-up and clean-up
 * counting, and reverse lookups. A reverse lookup first asks the HostNameSource installed with
 * SetHostNameSource, which can answer it, fail it, or pass the address on to the system resolver.
 * The fixture starts the library and installs a source before each lookup test and undoes both
 * afterwards. The last test depends on the earlier ones leaving no start-up open.
 */
#include "platform/net/sockets.h"

#include "platform/net/hostnames.h"

#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

// Lays the four parts out in memory in the order given, which is the byte order inet_addr returns,
// so the expected value is the same on any host.
ULONG Address(BYTE a, BYTE b, BYTE c, BYTE d) {
    const BYTE bytes[4] = {a, b, c, d};
    ULONG value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

TEST(Sockets, ParsesDottedAddressesAsThePlatformDoes) {
    static const struct {
        const char* text;
        ULONG expected;
    } kCases[] = {
        {"192.168.137.1", Address(192, 168, 137, 1)},
        {"0.0.0.0", Address(0, 0, 0, 0)},
        {"255.255.255.255", INADDR_NONE},
        {"10.1", Address(10, 0, 0, 1)},
        {"10.1.258", Address(10, 1, 1, 2)},
        {"3232270593", Address(192, 168, 137, 1)},
        {"0x7f.1", Address(127, 0, 0, 1)},
        {"010.0.0.1", Address(8, 0, 0, 1)},
        {"1.2.3.256", INADDR_NONE},
        {"08.1.1.1", INADDR_NONE},
        {"4294967296", INADDR_NONE},
        {"1.2.3.4.5", INADDR_NONE},
        {"1..2", INADDR_NONE},
        {"1.2.3.", INADDR_NONE},
        {"1.2.3.4 ", INADDR_NONE},
        {" 1.2.3.4", INADDR_NONE},
        {"0x", INADDR_NONE},
        {"", INADDR_NONE},
        {"printer", INADDR_NONE},
        {"10.0.0.\xEF\xBF\xA9", INADDR_NONE},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(inet_addr(c.text), c.expected) << c.text;
    }
    EXPECT_EQ(inet_addr(nullptr), INADDR_NONE);
}

TEST(Sockets, StartUpGrantsAtMostVersionTwoTwo) {
    // Requests above 2.2 are lowered to 2.2 and 1.1 is granted, while 1.0 fails but still reports
    // 2.2 in wVersion.
    static const struct {
        WORD requested;
        int result;
        WORD granted;
    } kCases[] = {
        {MAKEWORD(2, 0), 0, MAKEWORD(2, 0)},
        {MAKEWORD(2, 2), 0, MAKEWORD(2, 2)},
        {MAKEWORD(3, 0), 0, MAKEWORD(2, 2)},
        {MAKEWORD(1, 1), 0, MAKEWORD(1, 1)},
        {MAKEWORD(1, 0), WSAVERNOTSUPPORTED, MAKEWORD(2, 2)},
    };
    for (const auto& c : kCases) {
        WSADATA data{};
        EXPECT_EQ(WSAStartup(c.requested, &data), c.result) << c.requested;
        EXPECT_EQ(data.wVersion, c.granted) << c.requested;
        // Only a start that succeeded is matched by a clean-up; the refused start is not counted,
        // so the extra clean-up after the loop finds the library not started.
        if (c.result == 0) {
            EXPECT_EQ(WSACleanup(), 0);
        }
    }
    EXPECT_EQ(WSACleanup(), -1);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
}

// Answers for 192.168.137.0/24 only; .99 is a known client without a name.
class SimulatedNames final : public pondwick::net::HostNameSource {
public:
    // Returning false passes the address on to the system; returning true without writing a name,
    // as for .99, makes the lookup fail with WSAHOST_NOT_FOUND in the test below.
    bool LookUp(const BYTE (&address)[4], std::string* name) override {
        if (address[0] != 192 || address[1] != 168 || address[2] != 137) {
            return false;
        }
        if (address[3] != 99) {
            *name = "client-" + std::to_string(address[3]);
        }
        return true;
    }
};

class ReverseLookupTest : public testing::Test {
protected:
    // Runs around every test of this fixture; the start-up result is not checked, and the
    // destructor removes the source before the clean-up.
    ReverseLookupTest() {
        WSADATA data{};
        WSAStartup(MAKEWORD(2, 0), &data);
        pondwick::net::SetHostNameSource(std::make_shared<SimulatedNames>());
    }
    ~ReverseLookupTest() override {
        pondwick::net::SetHostNameSource(nullptr);
        WSACleanup();
    }
};

TEST_F(ReverseLookupTest, TheSourceAnswersItsOwnAddressesAndTheSystemTheRest) {
    static const struct {
        const char* address;
        const char* name; // null: the lookup fails
    } kCases[] = {
        {"192.168.137.42", "client-42"},
        {"192.168.137.99", nullptr},
        {"127.0.0.1", "localhost"},
    };
    for (const auto& c : kCases) {
        const ULONG address = inet_addr(c.address);
        const HOSTENT* host = gethostbyaddr(reinterpret_cast<const char*>(&address), 4, AF_INET);
        if (c.name == nullptr) {
            EXPECT_EQ(host, nullptr) << c.address;
            EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND) << c.address;
            continue;
        }
        ASSERT_NE(host, nullptr) << c.address;
        EXPECT_STREQ(host->h_name, c.name);
        EXPECT_EQ(host->h_addrtype, AF_INET);
        EXPECT_EQ(host->h_length, 4);
        ASSERT_NE(host->h_addr_list[0], nullptr);
        EXPECT_EQ(std::memcmp(host->h_addr_list[0], &address, 4), 0);
        EXPECT_EQ(host->h_addr_list[1], nullptr);
        EXPECT_EQ(host->h_aliases[0], nullptr);
    }
}

TEST_F(ReverseLookupTest, RejectsWhatIsNoIpv4Address) {
    const ULONG address = inet_addr("192.168.137.42");
    static const struct {
        int length;
        int type;
        int error;
    } kCases[] = {{16, AF_INET, WSAEFAULT}, {4, 23, WSAEAFNOSUPPORT}, {0, AF_INET, WSAEFAULT}};
    for (const auto& c : kCases) {
        EXPECT_EQ(gethostbyaddr(reinterpret_cast<const char*>(&address), c.length, c.type), nullptr);
        EXPECT_EQ(WSAGetLastError(), c.error);
    }
    EXPECT_EQ(gethostbyaddr(nullptr, 4, AF_INET), nullptr);
}

// This test has no start-up of its own, so the lookup fails with WSANOTINITIALISED as long as the
// earlier tests balanced their start-ups and clean-ups.
TEST(Sockets, LookupsFailOnceTheLibraryIsCleanedUp) {
    const ULONG address = inet_addr("127.0.0.1");
    EXPECT_EQ(gethostbyaddr(reinterpret_cast<const char*>(&address), 4, AF_INET), nullptr);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
}

} // namespace
