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
    return "table ip pondwick\n"
           "delete table ip pondwick\n"
           "table ip pondwick {\n"
           "\tchain postrouting {\n"
           "\t\ttype nat hook postrouting priority srcnat; policy accept;\n"
           "\t\tip saddr " +
           subnet + " oifname " + pub +
           " masquerade\n"
           "\t}\n"
           "\tchain forward {\n"
           "\t\ttype filter hook forward priority filter; policy accept;\n"
           "\t\tiifname " +
           priv + " oifname " + pub + " ip saddr " + subnet +
           " accept\n"
           "\t\tiifname " +
           pub + " oifname " + priv + " ip daddr " + subnet +
           " ct state established,related accept\n"
           "\t\tiifname { " +
           priv + ", " + pub +
           " } drop\n"
           "\t\toifname { " +
           priv + ", " + pub +
           " } drop\n"
           "\t}\n"
           "\tchain input {\n"
           "\t\ttype filter hook input priority filter; policy accept;\n"
           "\t\tiifname " +
           priv +
           " ct state established,related accept\n"
           "\t\tiifname " +
           priv +
           " udp dport { 53, 67 } accept\n"
           "\t\tiifname " +
           priv +
           " tcp dport 53 accept\n"
           "\t\tiifname " +
           priv +
           " ip protocol icmp accept\n"
           // A device learns at once that the host serves nothing else; a stranger learns nothing.
           "\t\tiifname " +
           priv +
           " reject with icmp type admin-prohibited\n"
           "\t\tiifname != { \"lo\", " +
           priv + " } ip daddr " + subnet +
           " drop\n"
           "\t}\n"
           "}\n";
}

} // namespace pondwick::hostd
