// The ARP answer of the real service: the kernel's neighbours joined by the leases of associated stations.
#include "hostd/Neighbours.h"
#include "service/Text.h"

#include <gtest/gtest.h>

namespace pondwick::hostd {
namespace {

// Fixed clock the leases are judged against: the expiry 1700000100 lies after it and 1699999999
// before it.
constexpr std::time_t kNow = 1700000000;

// Every station and neighbour differs only in the last byte, which FormatMac shows as the last
// pair, e.g. Mac(3) prints as 02-AA-00-00-00-03.
std::array<BYTE, 6> Mac(BYTE last) {
    return {0x02, 0xaa, 0x00, 0x00, 0x00, last};
}

// Neighbour keeps its address as a plain byte array, so the six bytes are copied in rather than
// assigned.
Neighbour Kernel(const std::string& ip, BYTE last, bool permanent = false) {
    Neighbour entry{ip, {}, permanent};
    const auto mac = Mac(last);
    std::copy(mac.begin(), mac.end(), entry.mac);
    return entry;
}

// One text line per entry, so a single string comparison checks the rows, their order and each
// entry's static or dynamic flag at once.
std::string Rows(const std::vector<Neighbour>& table) {
    std::string text;
    for (const Neighbour& entry : table) {
        text +=
            entry.ip + " " + service::FormatMac(entry.mac) + (entry.permanent ? " static\n" : " dynamic\n");
    }
    return text;
}

TEST(StationNeighbours, ListsTheLeasesOfAssociatedStationsBesideTheKernelsEntries) {
    // Stations 1 to 4 are associated, 5 has left; 1 and 2 are quiet (no kernel entry), 3 talks, 4 has a
    // static address, 6 is a neighbour the hotspot knows without a station of its own.
    const std::string leases = "1700000100 02:aa:00:00:00:01 192.168.137.11 phone-1 *\n"
                               "0 02:aa:00:00:00:02 192.168.137.12 * *\n"
                               "1700000100 02:aa:00:00:00:03 192.168.137.13 laptop-3 *\n"
                               "1700000100 02:aa:00:00:00:05 192.168.137.15 gone-5 *\n"
                               "1699999999 02:AA:00:00:00:04 192.168.137.99 expired *\n"
                               "1700000100 20-02:aa:00:00:00:04 192.168.137.98 infiniband *\n"
                               "1700000100 02:aa:00:00:00:04 not-an-address x *\n"
                               "duid 00:01:00:01:2c:00:00:00:02:aa:00:00:00:01\n";
    // The stations are listed out of lease order, and station 5 is missing, so its lease adds no
    // row.
    const std::vector<std::array<BYTE, 6>> stations = {Mac(4), Mac(3), Mac(1), Mac(2)};
    const std::vector<Neighbour> kernel = {Kernel("192.168.137.13", 3), Kernel("192.168.137.40", 4, true),
                                           Kernel("192.168.137.60", 6), Kernel("192.168.137.30", 3)};
    EXPECT_EQ(Rows(StationNeighbours(kernel, leases, stations, kNow)),
              "192.168.137.11 02-AA-00-00-00-01 dynamic\n"
              "192.168.137.12 02-AA-00-00-00-02 dynamic\n"
              "192.168.137.13 02-AA-00-00-00-03 dynamic\n"
              "192.168.137.40 02-AA-00-00-00-04 static\n"
              "192.168.137.60 02-AA-00-00-00-06 dynamic\n"
              "192.168.137.30 02-AA-00-00-00-03 dynamic\n");
}

TEST(StationNeighbours, IsTheKernelsTableWithoutLeasesOrStations) {
    const std::vector<Neighbour> kernel = {Kernel("192.168.137.13", 3), Kernel("192.168.137.40", 4, true)};
    const std::string leases = "1700000100 02:aa:00:00:00:03 192.168.137.13 laptop-3 *\n";
    const std::string expected = Rows(kernel);
    // Without leases, or (next line) without associated stations, the answer is the kernel's table
    // unchanged.
    EXPECT_EQ(Rows(StationNeighbours(kernel, "", {Mac(3)}, kNow)), expected);
    EXPECT_EQ(Rows(StationNeighbours(kernel, leases, {}, kNow)), expected);
    // Nothing from the kernel and no stations give an empty table, even with a lease present.
    EXPECT_EQ(Rows(StationNeighbours({}, leases, {}, kNow)), "");
}

} // namespace
} // namespace pondwick::hostd
