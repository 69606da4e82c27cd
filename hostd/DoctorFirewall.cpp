/*
 * Decides from nft's JSON ruleset whether a base chain of another table, on the input or forward
 * hook, would drop packets that arrive on the hotspot interface, and builds a command to let them
 * through. CheckFirewall parses the document once and gathers the judged chains with their rules
 * in listed order, plus every chain name per family and table. It then asks Blocks about each
 * chain, which walks the rules through Judge and MatchesInterface. FixCommand picks the command's
 * dialect from the table and its chain names, and duplicate commands are merged.
 */
#include "hostd/DoctorFirewall.h"

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

namespace pondwick::hostd {

namespace {

using Json = nlohmann::json;
using wlansvc::protocol::CheckState;
using wlansvc::protocol::DiagnosisCheck;

// `rules` point into the document parsed by CheckFirewall, so they are valid only while it lives,
// and keep nft's order, which Blocks relies on.
struct Chain {
    std::string family;
    std::string table;
    std::string name;
    std::string hook;
    std::string policy;
    std::vector<const Json*> rules;
};

// Missing keys and values of other types both give an empty string, so callers compare without
// type checks.
std::string Text(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Whether the expression matches packets that came in on `interface` (by name, alone or in a set).
bool MatchesInterface(const Json& expression, const std::string& interface) {
    // Only a match whose left side is meta key iifname counts; matches on ports or connection
    // state return false, and Judge takes them as being about other packets.
    const auto match = expression.find("match");
    if (match == expression.end() || !match->is_object()) {
        return false;
    }
    const Json& left = (*match)["left"];
    if (!left.is_object() || !left.contains("meta") || Text(left["meta"], "key") != "iifname") {
        return false;
    }
    const std::string op = Text(*match, "op");
    if (op != "==" && op != "in") {
        return false;
    }
    const Json& right = (*match)["right"];
    if (right.is_string()) {
        return right.get<std::string>() == interface;
    }
    // A set such as iifname { "wlan0", "eth1" } matches when any string member equals the
    // interface.
    if (right.is_object() && right.contains("set") && right["set"].is_array()) {
        for (const Json& member : right["set"]) {
            if (member.is_string() && member.get<std::string>() == interface) {
                return true;
            }
        }
    }
    return false;
}

enum class Verdict { None, Pass, Block };

// What a rule does with a packet from the hotspot: passes it on (accept, or a jump that names the interface:
// that firewall knows it), blocks it (a drop or reject that applies to every packet or names the interface),
// or says nothing (a rule about other packets).
Verdict Judge(const Json& rule, const std::string& interface) {
    const auto expressions = rule.find("expr");
    if (expressions == rule.end() || !expressions->is_array()) {
        return Verdict::None;
    }
    bool namesInterface = false;
    bool otherMatch = false;
    Verdict verdict = Verdict::None;
    // The last accept, jump, goto, drop or reject sets the verdict; matches only record whether
    // the rule names the interface or tests something else.
    for (const Json& e : *expressions) {
        if (!e.is_object()) {
            continue;
        }
        if (e.contains("match")) {
            if (MatchesInterface(e, interface)) {
                namesInterface = true;
            } else {
                otherMatch = true;
            }
        } else if (e.contains("accept") || e.contains("jump") || e.contains("goto")) {
            verdict = Verdict::Pass;
        } else if (e.contains("drop") || e.contains("reject")) {
            verdict = Verdict::Block;
        }
    }
    // With interface wlan0, iifname "wlan0" accept passes, but a bare accept or ct state
    // established accept gives None, so the walk goes on.
    if (verdict == Verdict::Pass) {
        return namesInterface ? Verdict::Pass : Verdict::None;
    }
    // A plain drop blocks, and so does iifname "wlan0" drop, but tcp dport 22 drop has another
    // match and gives None.
    if (verdict == Verdict::Block && (namesInterface || !otherMatch)) {
        return Verdict::Block;
    }
    return Verdict::None;
}

// The first rule with a verdict decides; when none has one, only a "drop" policy blocks, so an
// empty or missing policy counts as accept.
bool Blocks(const Chain& chain, const std::string& interface) {
    for (const Json* rule : chain.rules) {
        switch (Judge(*rule, interface)) {
        case Verdict::Pass:
            return false;
        case Verdict::Block:
            return true;
        case Verdict::None:
            break;
        }
    }
    return chain.policy == "drop";
}

// The command that lets the hotspot through `chain`, in the terms of the firewall that owns it.
std::string FixCommand(const Chain& chain, const std::set<std::string>& chainsOfTable,
                       const std::string& interface) {
    const bool input = chain.hook == "input";
    if (chain.table == "firewalld") {
        return "sudo firewall-cmd --permanent --zone=nm-shared --change-interface=" + interface +
               " && sudo firewall-cmd --reload";
    }
    // Within a filter table's INPUT or FORWARD chain, a chain whose name starts with "ufw-"
    // selects ufw commands, and DOCKER-USER (forward only) selects rules inserted there.
    if (chain.table == "filter" && (chain.name == "INPUT" || chain.name == "FORWARD")) {
        bool ufw = false;
        for (const std::string& name : chainsOfTable) {
            ufw = ufw || name.rfind("ufw-", 0) == 0;
        }
        if (ufw) {
            return input ? "sudo ufw allow in on " + interface +
                               " to any port 67 proto udp && sudo ufw allow in on " + interface +
                               " to any port 53"
                         : "sudo ufw route allow in on " + interface + " && sudo ufw route allow out on " +
                               interface;
        }
        if (!input && chainsOfTable.count("DOCKER-USER") != 0) {
            return "sudo iptables -I DOCKER-USER -i " + interface +
                   " -j ACCEPT && sudo iptables -I DOCKER-USER -o " + interface +
                   " -m conntrack --ctstate RELATED,ESTABLISHED -j ACCEPT";
        }
        return input ? "sudo iptables -I INPUT -i " + interface + " -j ACCEPT"
                     : "sudo iptables -I FORWARD -i " + interface +
                           " -j ACCEPT && sudo iptables -I FORWARD -o " + interface +
                           " -m conntrack --ctstate RELATED,ESTABLISHED -j ACCEPT";
    }
    // Family inet, table filter, chain forward and interface wlan0 give: sudo nft insert rule inet
    // filter forward iifname "wlan0" accept, then a second rule for replies with oifname.
    const std::string where = chain.family + " " + chain.table + " " + chain.name;
    std::string command = "sudo nft insert rule " + where + " iifname \"" + interface + "\" accept";
    if (!input) {
        command += " && sudo nft insert rule " + where + " oifname \"" + interface +
                   "\" ct state established,related accept";
    }
    return command;
}

} // namespace

DiagnosisCheck CheckFirewall(const std::string& ruleset, const std::string& interface,
                             const std::string& ownTable) {
    if (interface.empty()) {
        return {"firewall", CheckState::Unknown, "no hotspot interface to judge the firewall for", {}};
    }
    const Json document = Json::parse(ruleset, nullptr, false);
    if (document.is_discarded() || !document.is_object() || !document.contains("nftables") ||
        !document["nftables"].is_array()) {
        return {"firewall", CheckState::Unknown, "nft's ruleset could not be read", {}};
    }
    std::vector<Chain> chains;
    std::map<std::string, std::set<std::string>> chainNames; // by "family table"
    for (const Json& item : document["nftables"]) {
        if (!item.is_object()) {
            continue;
        }
        // All chain names, hooked or not, are recorded for FixCommand's ufw and DOCKER-USER tests
        // before unjudged chains are skipped.
        if (const auto c = item.find("chain"); c != item.end() && c->is_object()) {
            const std::string family = Text(*c, "family");
            const std::string table = Text(*c, "table");
            chainNames[family + " " + table].insert(Text(*c, "name"));
            const std::string hook = Text(*c, "hook");
            // Chains without a hook drop out here; the own table is skipped only in family ip, so
            // an inet table of that name is still judged.
            if ((family != "ip" && family != "inet") || (family == "ip" && table == ownTable) ||
                (hook != "input" && hook != "forward")) {
                continue;
            }
            chains.push_back({family, table, Text(*c, "name"), hook, Text(*c, "policy"), {}});
        } else if (const auto r = item.find("rule"); r != item.end() && r->is_object()) {
            // A rule joins a chain only if that chain was listed earlier in the document.
            for (Chain& chain : chains) {
                if (chain.family == Text(*r, "family") && chain.table == Text(*r, "table") &&
                    chain.name == Text(*r, "chain")) {
                    chain.rules.push_back(&*r);
                }
            }
        }
    }
    std::string facts;
    std::string advice;
    std::set<std::string> commands;
    for (const Chain& chain : chains) {
        if (!Blocks(chain, interface)) {
            continue;
        }
        facts +=
            std::string(facts.empty() ? "" : "; ") + "table " + chain.family + " " + chain.table +
            ", chain " + chain.name + " drops " +
            (chain.hook == "input" ? "the devices' DHCP and DNS" : "the devices' traffic to the Internet");
        const std::string command =
            FixCommand(chain, chainNames[chain.family + " " + chain.table], interface);
        // Chains with the same fix are merged, e.g. firewalld's input and forward chains give one
        // firewall-cmd command.
        if (commands.insert(command).second) {
            advice += (advice.empty() ? "" : " && ") + command;
        }
    }
    if (facts.empty()) {
        return {"firewall",
                CheckState::Ok,
                "no other nftables table drops the hotspot's DHCP, DNS or forwarding",
                {}};
    }
    return {"firewall", CheckState::Problem, facts,
            "Let the hotspot through that firewall (the service changes no firewall but its own): " + advice};
}

} // namespace pondwick::hostd
