#include "hostd/NatRules.h"

#include "hostd/Config.h"

namespace pondwick::hostd {

std::string NatRulesetText(const std::string& publicIf, const std::string& privateIf) {
    if (!IsSafeInterfaceName(publicIf) || !IsSafeInterfaceName(privateIf) || publicIf == privateIf) {
        return {};
    }
    const std::string pub = "\"" + publicIf + "\"";
    const std::string priv = "\"" + privateIf + "\"";
    const std::string subnet = kPrivateSubnet;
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
           "\t\tiifname " +
           priv +
           " drop\n"
           "\t\toifname " +
           priv +
           " drop\n"
           "\t}\n"
           "}\n";
}

} // namespace pondwick::hostd
