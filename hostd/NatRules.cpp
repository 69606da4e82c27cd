#include "hostd/NatRules.h"

#include "hostd/Config.h"
#include "hostd/HostapdMessages.h"
#include "hostd/Subnet.h"

namespace pondwick::hostd {

std::string NftMac(const std::array<BYTE, 6>& mac) {
    return HostapdAddress(mac);
}

std::string NatRulesetText(const std::string& publicIf, const std::string& privateIf,
                           const std::string& subnet, const std::vector<std::array<BYTE, 6>>& blocked) {
    // Only a network as the subnet prints it: no host bits, nothing nft could read otherwise.
    const auto network = ParseIpv4Prefix(subnet);
    const bool isNetwork =
        network && network->length > 0 &&
        (network->length == 32 || (network->address & (0xFFFFFFFFu >> network->length)) == 0) &&
        subnet == FormatIpv4(network->address) + "/" + std::to_string(network->length);
    if (!IsSafeInterfaceName(publicIf) || !IsSafeInterfaceName(privateIf) || publicIf == privateIf ||
        !isNetwork) {
        return {};
    }
    const std::string pub = "\"" + publicIf + "\"";
    const std::string priv = "\"" + privateIf + "\"";
    // `create` fails when any table of the name exists, and with it the whole file: a table someone made
    // after we looked is neither replaced nor given our chains.
    std::string text = std::string("create table ip pondwick { comment \"") + kTableMark + "\"; }\n" +
                       "table ip pondwick {\n";
    // Counted in the kernel, one element a device, so that no packet passes through a process of ours.
    // Bounded: a device past the bound is forwarded as any other, only not counted.
    text += std::string("\tset ") + kUploadSet +
            " {\n\t\ttype ether_addr\n\t\tsize 4096\n\t\tflags dynamic\n\t\tcounter\n\t}\n";
    text += std::string("\tset ") + kDownloadSet +
            " {\n\t\ttype ipv4_addr\n\t\tsize 4096\n\t\tflags dynamic\n\t\tcounter\n\t}\n";
    text += std::string("\tset ") + kBlockedSet + " {\n\t\ttype ether_addr\n";
    if (!blocked.empty()) {
        text += "\t\telements = { ";
        for (std::size_t i = 0; i < blocked.size(); ++i) {
            text += (i > 0 ? ", " : "") + NftMac(blocked[i]);
        }
        text += " }\n";
    }
    text += "\t}\n";
    text += "\tchain postrouting {\n"
            "\t\ttype nat hook postrouting priority srcnat; policy accept;\n";
    text += "\t\tip saddr " + subnet + " oifname " + pub + " counter masquerade\n";
    text += "\t}\n";

    text += "\tchain forward {\n"
            "\t\ttype filter hook forward priority filter; policy accept;\n";
    text += "\t\tiifname " + priv + " ether saddr @" + kBlockedSet + " drop\n";
    // Counting rules of their own: an element that cannot be added (the set full) ends only the count.
    text += "\t\tiifname " + priv + " oifname " + pub + " ip saddr " + subnet + " update @" + kUploadSet +
            " { ether saddr }\n";
    text += "\t\tiifname " + pub + " oifname " + priv + " ip daddr " + subnet +
            " ct state established,related update @" + kDownloadSet + " { ip daddr }\n";
    text += "\t\tiifname " + priv + " oifname " + pub + " ip saddr " + subnet + " accept\n";
    text += "\t\tiifname " + pub + " oifname " + priv + " ip daddr " + subnet +
            " ct state established,related accept\n";
    text += "\t\tiifname " + priv + " drop\n";
    text += "\t\toifname " + priv + " drop\n";
    // Forwarding is on for the public side for the replies above only: no one there may start a connection
    // through the host. What other interfaces forward out through it (containers, virtual machines) was the
    // host's own choice before sharing and stays, with its replies.
    text += "\t\tiifname " + pub + " ct state != { established, related } drop\n";
    text += "\t}\n";

    text += "\tchain input {\n"
            "\t\ttype filter hook input priority filter; policy accept;\n";
    // A blocked device gets no address, no name and no answer from the host either.
    text += "\t\tiifname " + priv + " ether saddr @" + kBlockedSet + " drop\n";
    text += "\t\tiifname " + priv + " ct state established,related accept\n";
    text += "\t\tiifname " + priv + " udp dport { 53, 67 } accept\n";
    text += "\t\tiifname " + priv + " tcp dport 53 accept\n";
    text += "\t\tiifname " + priv + " ip protocol icmp accept\n";
    // A device learns at once that the host serves nothing else; a stranger learns nothing.
    text += "\t\tiifname " + priv + " reject with icmp type admin-prohibited\n";
    text += "\t\tiifname != { \"lo\", " + priv + " } ip daddr " + subnet + " drop\n";
    text += "\t}\n";
    text += "}\n";
    return text;
}

TableFound ReadTableListing(int status, const std::string& listing) {
    if (status != 0) {
        return {listing.find("No such file or directory") != std::string::npos ? TableOwner::kAbsent
                                                                               : TableOwner::kUnknown,
                {}};
    }
    // `nft -a` ends the table's first line with its handle, and prints the table's comment as the first line
    // of its block; a chain's or a rule's comment is elsewhere and marks nothing.
    const std::string first = std::string("table ip ") + kTableName + " { # handle ";
    if (listing.rfind(first, 0) != 0) {
        return {TableOwner::kUnknown, {}};
    }
    const std::size_t end = listing.find('\n');
    const std::string handle =
        listing.substr(first.size(), end == std::string::npos ? 0 : end - first.size());
    if (handle.empty() || handle.size() > 18 || handle.find_first_not_of("0123456789") != std::string::npos) {
        return {TableOwner::kUnknown, {}};
    }
    const std::string mark = std::string("\tcomment \"") + kTableMark + "\"\n";
    const bool ours = listing.compare(end + 1, mark.size(), mark) == 0;
    return {ours ? TableOwner::kOurs : TableOwner::kForeign, handle};
}

} // namespace pondwick::hostd
