#include "hostd/NatRules.h"

#include "hostd/Config.h"
#include "hostd/Subnet.h"

namespace pondwick::hostd {

std::string NatRulesetText(const std::string& publicIf, const std::string& privateIf,
                           const std::string& subnet) {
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
    // Adding the table first makes the delete succeed on a machine that has none, so the file both
    // replaces an old table and creates a new one atomically.
    std::string text = "table ip pondwick\n"
                       "delete table ip pondwick\n"
                       "table ip pondwick {\n";
    text += "\tchain postrouting {\n"
            "\t\ttype nat hook postrouting priority srcnat; policy accept;\n";
    text += "\t\tip saddr " + subnet + " oifname " + pub + " masquerade\n";
    text += "\t}\n";

    text += "\tchain forward {\n"
            "\t\ttype filter hook forward priority filter; policy accept;\n";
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

} // namespace pondwick::hostd
