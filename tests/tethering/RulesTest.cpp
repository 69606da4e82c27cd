// What the Mobile Hotspot accepts as a name and a passphrase, and what each of its start and stop answers
// becomes: the code of the window's error box and the reason in words.
#include "platform/tethering/rules.h"

#include "platform/win/errors.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace pondwick::tethering {
namespace {

std::vector<BYTE> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

TEST(TetheringRules, NamesAndPassphrasesWithinTheSystemsLimits) {
    const struct {
        std::string name;
        DWORD nameError;
        std::string passphrase;
        DWORD passphraseError;
    } table[] = {
        {"a", 0, "12345678", 0},
        {"", ERROR_INVALID_PARAMETER, "1234567", ERROR_BAD_FORMAT},
        {"12345678901234567890123456789012", 0, std::string(63, 'k'), 0},
        {"123456789012345678901234567890123", ERROR_BAD_LENGTH, std::string(64, 'k'), ERROR_BAD_FORMAT},
        {" leading", ERROR_INVALID_PARAMETER, " leading-space", ERROR_BAD_FORMAT},
        {"trailing ", ERROR_INVALID_PARAMETER, "trailing-space ", ERROR_BAD_FORMAT},
        {"in between", 0, "in between", 0},
        {"caf\xc3\xa9", 0, "caf\xc3\xa9-au-lait", ERROR_BAD_FORMAT},
        {"tab", 0, "tab\there-too", ERROR_BAD_FORMAT},
    };
    for (const auto& row : table) {
        EXPECT_EQ(CheckNetworkName(Bytes(row.name)), row.nameError) << row.name;
        EXPECT_EQ(CheckPassphrase(Bytes(row.passphrase)), row.passphraseError) << row.passphrase;
    }
}

TEST(TetheringRules, EveryStatusIsItsOwnCodeWithWords) {
    EXPECT_EQ(OutcomeOfStatus(0).error, 0u);
    EXPECT_TRUE(OutcomeOfStatus(0).words.empty());
    std::set<DWORD> codes;
    for (std::int32_t status = 1; status <= 11; ++status) {
        const OperationOutcome outcome = OutcomeOfStatus(status);
        EXPECT_NE(outcome.error, 0u) << status;
        EXPECT_FALSE(outcome.words.empty()) << status;
        EXPECT_FALSE(outcome.advice.empty()) << status;
        codes.insert(outcome.error);
    }
    // A user who reads only the code can still tell the reasons apart.
    EXPECT_EQ(codes.size(), 11u);
    EXPECT_EQ(OutcomeOfStatus(3).words, "Wi-Fi is turned off");
    EXPECT_EQ(OutcomeOfStatus(8).words, "no Internet connection to share");
    const OperationOutcome later = OutcomeOfStatus(42);
    EXPECT_NE(later.error, 0u);
    EXPECT_NE(later.words.find("42"), std::string::npos);
}

} // namespace
} // namespace pondwick::tethering
