/*
 * Tests name resolution the way dnsmasq would rely on it: it takes the first IPv4 name server from
 * resolv.conf text and sends it a hand-built A query over UDP. It judges only the reply's header.
 * AskDns builds the packet with DnsQuery and checks what comes back with ParseDnsReply, using the
 * same id for both. JudgeDns turns the server, the name and the optional reply into dns_resolves.
 */
#include "hostd/DoctorSelfTest.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace pondwick::hostd {

using wlansvc::protocol::CheckState;
using wlansvc::protocol::DiagnosisCheck;

std::vector<std::uint8_t> DnsQuery(std::uint16_t id, const std::string& name) {
    // Header: the id, "recursion desired", one question.
    std::vector<std::uint8_t> packet{static_cast<std::uint8_t>(id >> 8),
                                     static_cast<std::uint8_t>(id & 0xFF),
                                     0x01,
                                     0x00,
                                     0x00,
                                     0x01,
                                     0,
                                     0,
                                     0,
                                     0,
                                     0,
                                     0};
    // Each dot-separated label becomes a length byte and its characters; "a.bc" gives 1 'a' 2 'b'
    // 'c'.
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('.', start);
        if (end == std::string::npos) {
            end = name.size();
        }
        const std::size_t length = end - start;
        // An empty label fails the whole query, so "", "a..b" and a trailing dot as in
        // "example.com." all give an empty packet, which AskDns never sends.
        if (length == 0 || length > 63) {
            return {};
        }
        packet.push_back(static_cast<std::uint8_t>(length));
        packet.insert(packet.end(), name.begin() + static_cast<long>(start),
                      name.begin() + static_cast<long>(end));
        start = end + 1;
    }
    // The root label, type A, class IN.
    packet.insert(packet.end(), {0, 0, 1, 0, 1});
    return packet;
}

std::optional<DnsReply> ParseDnsReply(const std::vector<std::uint8_t>& packet, std::uint16_t id) {
    // A reply must be at least a header, carry the query's id and have the response bit set in the
    // third byte.
    if (packet.size() < 12 || packet[0] != (id >> 8) || packet[1] != (id & 0xFF) || (packet[2] & 0x80) == 0) {
        return std::nullopt;
    }
    DnsReply reply;
    reply.rcode = packet[3] & 0x0F;
    // The answer count is the big-endian 16-bit field in bytes 6 and 7; the answer records
    // themselves are not read.
    reply.answers = (static_cast<unsigned>(packet[6]) << 8) | packet[7];
    return reply;
}

std::string FirstNameServer(const std::string& resolvConf) {
    std::istringstream lines(resolvConf);
    std::string keyword;
    std::string value;
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        in_addr parsed{};
        // IPv6 name servers fail inet_pton for AF_INET and are skipped, so a file listing only
        // those gives an empty string.
        if (words >> keyword >> value && keyword == "nameserver" &&
            inet_pton(AF_INET, value.c_str(), &parsed) == 1) {
            return value;
        }
    }
    return {};
}

DiagnosisCheck JudgeDns(const std::string& server, const std::string& name,
                        const std::optional<DnsReply>& reply) {
    if (server.empty()) {
        return {
            "dns_resolves", CheckState::Problem, "no IPv4 name server in /etc/resolv.conf",
            "Give the computer a name server: dnsmasq forwards the devices' questions to the ones named in "
            "/etc/resolv.conf."};
    }
    // Code 0 with no answers is still a problem, reported as "code 0".
    if (reply && reply->rcode == 0 && reply->answers > 0) {
        return {"dns_resolves", CheckState::Ok, name + " resolves through " + server, {}};
    }
    return {"dns_resolves", CheckState::Problem,
            reply ? server + " answers " + name + " with code " + std::to_string(reply->rcode)
                  : server + " does not answer",
            "Devices reach nothing by name: fix the computer's name server (" + server +
                ", from /etc/resolv.conf), which dnsmasq asks for them."};
}

std::optional<DnsReply> AskDns(const std::string& address, const std::string& name, int timeoutMs) {
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(53);
    if (inet_pton(AF_INET, address.c_str(), &server.sin_addr) != 1) {
        return std::nullopt;
    }
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return std::nullopt;
    }
    // The id comes from the process id, and ParseDnsReply rejects any reply that does not carry
    // it.
    const auto id = static_cast<std::uint16_t>(getpid() ^ 0x5a5a);
    const std::vector<std::uint8_t> query = DnsQuery(id, name);
    std::optional<DnsReply> reply;
    if (!query.empty() && connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof server) == 0 &&
        send(fd, query.data(), query.size(), 0) == static_cast<ssize_t>(query.size())) {
        pollfd waiting{fd, POLLIN, 0};
        // One reply or the limit; a stray packet ends the wait too, as no answer.
        if (poll(&waiting, 1, timeoutMs) == 1) {
            std::vector<std::uint8_t> packet(512);
            const ssize_t n = recv(fd, packet.data(), packet.size(), 0);
            if (n > 0) {
                packet.resize(static_cast<std::size_t>(n));
                reply = ParseDnsReply(packet, id);
            }
        }
    }
    close(fd);
    return reply;
}

} // namespace pondwick::hostd
