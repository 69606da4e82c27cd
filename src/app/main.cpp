// The program's entry: the one application object and the framework's start.
#include "app/CommandLine.h"
#include "app/PondwickApp.h"
#include "app/RootNotice.h"
#include "platform/os/codepage.h"
#include "platform/process/process.h"
#include "res/Resources.h"

namespace {

CPondwickApp theApp;

#ifdef PONDWICK_TOOLS_DIR
// The console tools the window runs are ours, not whatever of the same name the machine has: their folder
// goes first on the search path. An installed program keeps them in "tools" beside itself, which wins; one
// run from the build finds them where the build put them.
void PutToolsFirstOnSearchPath() {
    pondwick::process::PutFolderFirstOnSearchPath(pondwick::os::Utf8ToUtf16(PONDWICK_TOOLS_DIR));
    if (const WString folder = pondwick::process::ProgramFolder(); !folder.empty()) {
        pondwick::process::PutFolderFirstOnSearchPath(folder + TEXT("/tools"));
    }
}
#endif

} // namespace

int main(int argc, char** argv) {
    if (const auto exitCode = pondwick::app::HandleCommandLine(
            {argv, static_cast<std::size_t>(argc)}, pondwick::app::ProductVersionText(), stdout, stderr)) {
        return *exitCode;
    }
#ifndef _WIN32
    pondwick::app::TellWhatRootGets(stderr);
#endif
    // A windowed program has no standard streams of its own.
    pondwick::process::ActAsWindowedProgram();
#ifdef PONDWICK_TOOLS_DIR
    // Where the system has no such tools; on Windows the program runs the system's own.
    PutToolsFirstOnSearchPath();
#endif
    return pondwick::ui::AfxWinMain(argc, argv, pondwick::res::Module());
}
