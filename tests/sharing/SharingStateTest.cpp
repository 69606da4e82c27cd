/*
 * Tests the text form of the sharing state and the store that keeps it in a file. A round trip
 * through SerializeState and ParseState must keep every field, even names holding tabs, newlines,
 * backslashes and UTF-8 bytes. Damaged text must be refused with a message. SharingStore must
 * write a fresh machine with owner-only permissions when there is none, leave a damaged file as it
 * is, and fail when its folder cannot be used.
 */
#include "SimMachine.h"
#include "sim/common/SimPaths.h"
#include "sim/sharing/SharingStore.h"

#include <fstream>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace pondwick::test {
namespace {

using sharing::SharingSide;

TEST(SharingState, TextFormKeepsEveryField) {
    sim::SharingState state;
    sim::SimConnection odd = Conn(1, NCM_PPPOE, NCS_CREDENTIALS_REQUIRED, SharingSide::Private);
    // The name holds the text form's field and line separators and its escape character, plus
    // UTF-8 bytes, so all of them must survive escaping and parsing.
    odd.name = "tab\there, new\nline, back\\slash, caf\xC3\xA9";
    // The top bit is set, showing the characteristics are kept as a full 32-bit unsigned value.
    odd.characteristics = 0x80000001u;
    state.connections = {odd, Conn(2)};
    // One fault is bound to a connection and stays armed; the other is bound to none, armed once,
    // and carries a negative count in place of an error code.
    state.faults = {{"GetProperties", TestGuid(2), static_cast<HRESULT>(0x80004005u), false},
                    {std::string(sim::kSecondPassFault), std::nullopt, -3, true}};

    sim::SharingState back;
    std::string error;
    ASSERT_TRUE(sim::ParseState(sim::SerializeState(state), &back, &error)) << error;
    ASSERT_EQ(back.connections.size(), 2u);
    EXPECT_EQ(back.connections[0].name, odd.name);
    EXPECT_EQ(back.connections[0].guid, odd.guid);
    EXPECT_EQ(back.connections[0].media, NCM_PPPOE);
    EXPECT_EQ(back.connections[0].status, NCS_CREDENTIALS_REQUIRED);
    EXPECT_EQ(back.connections[0].characteristics, 0x80000001u);
    EXPECT_EQ(back.connections[0].sharing, SharingSide::Private);
    ASSERT_EQ(back.faults.size(), 2u);
    EXPECT_EQ(back.faults[0].code, static_cast<HRESULT>(0x80004005u));
    EXPECT_EQ(back.faults[0].connection, TestGuid(2));
    EXPECT_FALSE(back.faults[0].once);
    EXPECT_EQ(back.faults[1].code, -3);
    EXPECT_TRUE(back.faults[1].once);
}

TEST(SharingState, DamagedTextIsRefused) {
    static const struct {
        const char* text;
    } kCases[] = {
        {""},
        {"something else\n"},
        {"pondwick-sharing 1\nconnection\tnot-a-guid\tlan\tconnected\t0x0\toff\tA\tB\n"},
        {"pondwick-sharing "
         "1\nconnection\t{00000001-0000-0000-0000-000000000000}\twifi\tconnected\t0x0\toff\tA\tB\n"},
        {"pondwick-sharing "
         "1\nconnection\t{00000001-0000-0000-0000-000000000000}\tlan\tconnected\t0x0\toff\tA\n"},
        {"pondwick-sharing 1\nconnection\t{00000001-0000-0000-0000-000000000000}\tlan\tup\t0x0\toff\tA\tB\n"},
        {"pondwick-sharing "
         "1\nconnection\t{00000001-0000-0000-0000-000000000000}\tlan\tconnected\t0x0\toff\tA\\\tB\n"},
        {"pondwick-sharing 1\nfault\tNext\t-\t12x\tonce\n"},
        {"pondwick-sharing 1\nfault\tNext\t-\t1\tsometimes\n"},
        {"pondwick-sharing 1\nsomething\n"},
    };
    for (const auto& c : kCases) {
        sim::SharingState state;
        std::string error;
        EXPECT_FALSE(sim::ParseState(c.text, &state, &error)) << c.text;
        // Each refusal must also say why.
        EXPECT_FALSE(error.empty());
    }
}

TEST(SharingStore, AFreshMachineIsWrittenPrivatelyAndHasTheHostedAdapter) {
    TempSimDirectory dir;
    // No state file exists yet, so reading the machine writes the fresh one first.
    const sim::SharingState state = ReadMachine();

    static const struct {
        NETCON_MEDIATYPE media;
        NETCON_STATUS status;
    } kExpected[] = {
        {NCM_LAN, NCS_CONNECTED},    {NCM_LAN, NCS_MEDIA_DISCONNECTED}, {NCM_LAN, NCS_DISCONNECTED},
        {NCM_TUNNEL, NCS_CONNECTED}, {NCM_PPPOE, NCS_CONNECTED},        {NCM_LAN, NCS_CONNECTED},
    };
    ASSERT_EQ(state.connections.size(), std::size(kExpected));
    for (std::size_t i = 0; i < std::size(kExpected); ++i) {
        EXPECT_EQ(state.connections[i].media, kExpected[i].media) << i;
        EXPECT_EQ(state.connections[i].status, kExpected[i].status) << i;
        EXPECT_EQ(state.connections[i].sharing, SharingSide::Off) << i;
    }
    // The hosted adapter comes last, after the five other connections listed above.
    EXPECT_EQ(state.connections.back().guid, sim::kHostedAdapterGuid);
    EXPECT_TRUE(state.faults.empty());

    struct stat info {};
    ASSERT_EQ(stat((dir.Path() + "/sharing.state").c_str(), &info), 0);
    // Only the permission bits are compared: the fresh file must be readable and writable by its
    // owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(SharingStore, ADamagedFileIsReportedAndLeftAsItIs) {
    TempSimDirectory dir;
    const std::string path = dir.Path() + "/sharing.state";
    std::ofstream(path) << "not a state\n";

    sim::SharingStore store(sim::SimDirectory());
    bool ran = false;
    std::string error;
    // A file that cannot be parsed gives HRESULT_FROM_WIN32(ERROR_INVALID_DATA) before the
    // callback runs, and the message points to reset.
    EXPECT_EQ(store.Transact(
                  [&](sim::SharingState&) {
                      ran = true;
                      return true;
                  },
                  &error),
              HRESULT_FROM_WIN32(ERROR_INVALID_DATA));
    EXPECT_FALSE(ran);
    EXPECT_NE(error.find("reset"), std::string::npos);
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    // The damaged file is left as it was, not overwritten with a fresh machine.
    EXPECT_EQ(line, "not a state");
}

TEST(SharingStore, AnUnusableFolderFailsEveryCall) {
    // An empty folder path cannot hold the file, so even a callback that changes nothing gets
    // E_ACCESSDENIED.
    sim::SharingStore store("");
    EXPECT_EQ(store.Transact([](sim::SharingState&) { return false; }), E_ACCESSDENIED);
}

} // namespace
} // namespace pondwick::test
