/*
 * Checks WritePrivateFile, which writes a temporary named with .new beside the target and then
 * replaces the target with it. The result must hold the whole text with mode 0600 under any umask,
 * a link standing at the temporary's place must not be written through, and a failure must report
 * its step and errno and leave no temporary behind.
 */
#include "service/PrivateFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace pondwick::test {
namespace {

using service::WriteFailure;
using service::WritePrivateFile;

class PrivateFile : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/pondwick-private-file-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        m_dir = name;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string Path(const std::string& name) const { return m_dir + "/" + name; }
    static std::string Read(const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // lstat reports a link itself rather than its target; the mask keeps the permission and
    // special bits, and 0 stands for a file that cannot be examined.
    static unsigned Mode(const std::string& path) {
        struct stat info {};
        return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }

    std::string m_dir;
};

TEST_F(PrivateFile, ReplacesTheFileWholeAndPrivateWhateverTheUmask) {
    const std::string path = Path("state");
    // Under 0277 the umask would clear the owner's write bit, so 0600 there shows the mode does
    // not come from the umask; the third argument, true only under 022, does not change the
    // outcome.
    for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{0277}}) {
        const mode_t before = umask(mask);
        const std::string text = "written under umask " + std::to_string(mask) + "\n";
        const bool written = WritePrivateFile(path, text, mask == 022);
        // Restored before any assertion, so a failing one cannot leave the process's umask
        // changed.
        umask(before);
        ASSERT_TRUE(written) << mask;
        EXPECT_EQ(Read(path), text) << mask;
        EXPECT_EQ(Mode(path), 0600u) << mask;
        EXPECT_FALSE(std::filesystem::exists(path + ".new")) << mask;
    }
}

// A temporary file left behind, or a link planted where it goes, is never written through.
TEST_F(PrivateFile, NeverWritesThroughWhatStandsWhereTheTemporaryGoes) {
    const std::string path = Path("state");
    const std::string victim = Path("victim");
    std::ofstream(victim) << "untouched";
    // The link sits exactly where the temporary goes and points at a file that must stay as it is.
    ASSERT_EQ(symlink(victim.c_str(), (path + ".new").c_str()), 0);

    ASSERT_TRUE(WritePrivateFile(path, "new"));
    EXPECT_EQ(Read(path), "new");
    EXPECT_EQ(Read(victim), "untouched");
}

TEST_F(PrivateFile, SaysWhichStepFailedAndLeavesNoTemporaryBehind) {
    struct Case {
        const char* what;
        std::string path;
        WriteFailure::Step step;
        int code;
    };
    // A folder cannot be replaced by a file: the rename is what fails, after the temporary was written.
    std::filesystem::create_directories(Path("folder/inside"));
    const Case cases[] = {
        {"missing folder", Path("missing/state"), WriteFailure::Step::Create, ENOENT},
        {"folder in the way", Path("folder"), WriteFailure::Step::Replace, EISDIR},
    };
    for (const Case& c : cases) {
        // Zero-initialised so that each case's step and code can only come from the failed call.
        WriteFailure failure{};
        EXPECT_FALSE(WritePrivateFile(c.path, "text", false, &failure)) << c.what;
        EXPECT_EQ(failure.step, c.step) << c.what;
        EXPECT_EQ(failure.code, static_cast<unsigned long>(c.code)) << c.what;
        EXPECT_FALSE(std::filesystem::exists(c.path + ".new")) << c.what;
    }
    // The failed replace leaves the folder and its contents in place.
    EXPECT_TRUE(std::filesystem::is_directory(Path("folder/inside")));
}

} // namespace
} // namespace pondwick::test
