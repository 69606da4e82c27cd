// Build tool, run on the build machine: writes the Windows resource script of the program and the icon files
// it names, from the same tables the window framework reads (src/res). Usage: pondwick-win32res OUTDIR
// MANIFEST writes OUTDIR/Pondwick.rc and OUTDIR/icon-<id>.ico; the script names the manifest by its path.
#include "IconFile.h"
#include "ResourceScript.h"
#include "res/Resources.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "pondwick-win32res: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUTDIR MANIFEST\n", argv[0]);
        return 2;
    }
    const std::string outDir = argv[1];
    const pondwick::ui::ResourceModule& module = pondwick::res::Module();
    std::vector<pondwick::win32res::IconFile> iconFiles;
    for (const pondwick::ui::IconResource& icon : module.icons) {
        const std::string path = outDir + "/icon-" + std::to_string(icon.id) + ".ico";
        if (!WriteFile(path, pondwick::win32res::EncodeIcon(icon))) {
            return 1;
        }
        iconFiles.push_back({icon.id, path});
    }
    const std::string script = pondwick::win32res::WriteResourceScript(module, iconFiles, argv[2]);
    return WriteFile(outDir + "/Pondwick.rc", script) ? 0 : 1;
}
