/*
 * Converts DIAGNOSE checks into the text reply a service sends, reads that reply back, and renders
 * checks for a person. FormatDiagnosisReply writes "OK" and then one line per check: the id, the
 * state name, and the facts and advice hex-encoded through EncodeText. ParseDiagnosisReply
 * reverses this line by line with SplitWords, ParseState and DecodeText, and it rejects the whole
 * reply at the first bad line. Hex keeps spaces or newlines inside facts and advice from changing
 * the line's word count. DiagnosisText and HasProblem take any list of checks, whether parsed from
 * a reply or built locally.
 */
#include "platform/wlansvc/protocol/Diagnosis.h"

#include "platform/wlansvc/protocol/Text.h"

namespace pondwick::wlansvc::protocol {

namespace {

// Empty text becomes "-" so every check line keeps exactly four words. Other text becomes two
// lowercase hex digits per byte, so "hi" becomes "6869".
std::string EncodeText(const std::string& text) {
    if (text.empty()) {
        return "-";
    }
    return HexEncode(reinterpret_cast<const BYTE*>(text.data()), text.size());
}

// "-" gives back empty text. Any word that HexDecode refuses, such as odd length or a non-hex
// character, makes the caller treat the whole line as malformed.
std::optional<std::string> DecodeText(const std::string& word) {
    if (word == "-") {
        return std::string();
    }
    const auto bytes = HexDecode(word);
    if (!bytes) {
        return std::nullopt;
    }
    return std::string(bytes->begin(), bytes->end());
}

// Matches against CheckStateName for each state, so both directions use one spelling. Only the
// exact lowercase names parse; "OK" or "Problem" give nullopt.
std::optional<CheckState> ParseState(const std::string& word) {
    for (const CheckState state : {CheckState::Ok, CheckState::Problem, CheckState::Unknown}) {
        if (word == CheckStateName(state)) {
            return state;
        }
    }
    return std::nullopt;
}

} // namespace

// Unknown breaks out to the shared final return, so a value outside the enum also reads "unknown".
std::string_view CheckStateName(CheckState state) {
    switch (state) {
    case CheckState::Ok:
        return "ok";
    case CheckState::Problem:
        return "problem";
    case CheckState::Unknown:
        break;
    }
    return "unknown";
}

std::string FormatDiagnosisReply(const std::vector<DiagnosisCheck>& checks) {
    std::string reply = "OK";
    for (const DiagnosisCheck& check : checks) {
        reply += "\n" + check.id + " " + std::string(CheckStateName(check.state)) + " " +
                 EncodeText(check.facts) + " " + EncodeText(check.advice);
    }
    return reply;
}

std::optional<std::vector<DiagnosisCheck>> ParseDiagnosisReply(std::string_view reply) {
    std::vector<DiagnosisCheck> checks;
    std::size_t start = 0;
    bool first = true;
    // The `<=` lets the loop see the empty piece after a trailing newline. It also treats an empty
    // reply as one empty line, which then fails the "OK" test.
    while (start <= reply.size()) {
        std::size_t end = reply.find('\n', start);
        if (end == std::string_view::npos) {
            end = reply.size();
        }
        const std::string_view line = reply.substr(start, end - start);
        // After the last line, end is reply.size(), so start moves one past the end and the loop
        // stops.
        start = end + 1;
        if (first) {
            // The first line must be exactly "OK". A "FAIL <code>" reply or any other first line
            // makes the whole reply nullopt.
            if (line != "OK") {
                return std::nullopt;
            }
            first = false;
            continue;
        }
        // Blank lines after the header are skipped, so "OK\n" and "OK" both parse as zero checks.
        if (line.empty()) {
            continue;
        }
        const std::vector<std::string> w = SplitWords(line);
        if (w.size() != 4) {
            return std::nullopt;
        }
        const auto state = ParseState(w[1]);
        auto facts = DecodeText(w[2]);
        auto advice = DecodeText(w[3]);
        if (!state || !facts || !advice) {
            return std::nullopt;
        }
        checks.push_back({w[0], *state, std::move(*facts), std::move(*advice)});
    }
    if (first) {
        return std::nullopt;
    }
    return checks;
}

std::string DiagnosisText(const std::vector<DiagnosisCheck>& checks) {
    std::string text;
    for (const DiagnosisCheck& check : checks) {
        // Each mark is padded to ten characters so that ids line up. The advice line below is
        // indented by the same ten spaces.
        const char* mark = check.state == CheckState::Ok        ? "[ok]      "
                           : check.state == CheckState::Problem ? "[problem] "
                                                                : "[?]       ";
        text += mark + check.id + ": " + (check.facts.empty() ? "-" : check.facts) + "\n";
        if (!check.advice.empty()) {
            text += "          " + check.advice + "\n";
        }
    }
    return text;
}

// Only Problem counts. A report made entirely of Unknown checks returns false.
bool HasProblem(const std::vector<DiagnosisCheck>& checks) {
    for (const DiagnosisCheck& check : checks) {
        if (check.state == CheckState::Problem) {
            return true;
        }
    }
    return false;
}

} // namespace pondwick::wlansvc::protocol
