#include "ResourceScript.h"

#include "platform/ui/win32/control_classes.h"

#include <cstdio>

namespace pondwick::win32res {

std::string Quote(const WCHAR* text);

namespace {

std::string Hex(DWORD value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

std::string Number(long value) {
    return std::to_string(value);
}

std::string QuoteNarrow(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    return out + "\"";
}

// Every control is a visible child window, which the table leaves out.
constexpr DWORD kChildVisible = WS_CHILD | WS_VISIBLE;

void WriteDialog(std::string& out, const ui::DialogTemplate& dialog) {
    out += Number(dialog.id) + " DIALOGEX " + Number(dialog.x) + ", " + Number(dialog.y) + ", " +
           Number(dialog.cx) + ", " + Number(dialog.cy) + "\n";
    out += "STYLE " + Hex(dialog.style) + "\n";
    if (dialog.exStyle != 0) {
        out += "EXSTYLE " + Hex(dialog.exStyle) + "\n";
    }
    out += "CAPTION " + Quote(dialog.caption) + "\n";
    if ((dialog.style & DS_SETFONT) != 0) {
        out += "FONT " + Number(dialog.pointSize) + ", " + Quote(dialog.fontFace) + ", 0, 0, 0x1\n";
    }
    out += "BEGIN\n";
    for (const ui::ControlTemplate& control : dialog.controls) {
        const std::string place = Number(control.x) + ", " + Number(control.y) + ", " + Number(control.cx) +
                                  ", " + Number(control.cy);
        if (control.kind == ui::ControlKind::Static && (control.style & SS_TYPEMASK) == SS_ICON) {
            out += "    ICON " + Number(control.iconId) + ", " + Number(control.id) + ", " + place + ", " +
                   Hex(control.style | kChildVisible) + "\n";
            continue;
        }
        out += "    CONTROL " + Quote(control.text != nullptr ? control.text : TEXT("")) + ", " +
               Number(control.id) + ", " + QuoteNarrow(std::string(ui::ControlClassName(control.kind))) +
               ", " + Hex(control.style | kChildVisible) + ", " + place + "\n";
    }
    out += "END\n\n";
}

void WriteVersion(std::string& out, const ui::VersionResource& version) {
    const auto dotted = [](const WORD(&parts)[4]) {
        return Number(parts[0]) + "." + Number(parts[1]) + "." + Number(parts[2]) + "." + Number(parts[3]);
    };
    const auto commas = [](const WORD(&parts)[4]) {
        return Number(parts[0]) + ", " + Number(parts[1]) + ", " + Number(parts[2]) + ", " + Number(parts[3]);
    };
    std::string translation;
    for (const WCHAR* c = version.translation; *c != 0; ++c) {
        translation += static_cast<char>(*c);
    }
    const unsigned long language = std::stoul(translation.substr(0, 4), nullptr, 16);
    const unsigned long codePage = std::stoul(translation.substr(4), nullptr, 16);
    out += "1 VERSIONINFO\n";
    out += "FILEVERSION " + commas(version.fileVersion) + "\n";
    out += "PRODUCTVERSION " + commas(version.productVersion) + "\n";
    out += "FILEFLAGSMASK 0x3F\nFILEFLAGS 0x0\nFILEOS 0x40004\nFILETYPE 0x1\nFILESUBTYPE 0x0\n";
    out += "BEGIN\n    BLOCK \"StringFileInfo\"\n    BEGIN\n        BLOCK " + QuoteNarrow(translation) +
           "\n        BEGIN\n";
    const auto value = [&out](const char* name, const std::string& text) {
        out += "            VALUE " + QuoteNarrow(std::string(name)) + ", " + text + "\n";
    };
    value("CompanyName", Quote(version.companyName));
    value("FileDescription", Quote(version.fileDescription));
    value("FileVersion", QuoteNarrow(dotted(version.fileVersion)));
    value("InternalName", Quote(version.originalFilename));
    value("LegalCopyright", Quote(version.legalCopyright));
    value("OriginalFilename", Quote(version.originalFilename));
    value("ProductName", Quote(version.productName));
    value("ProductVersion", QuoteNarrow(dotted(version.productVersion)));
    out += "        END\n    END\n    BLOCK \"VarFileInfo\"\n    BEGIN\n";
    out += "        VALUE \"Translation\", " + Hex(static_cast<DWORD>(language)) + ", " +
           Number(static_cast<long>(codePage)) + "\n    END\nEND\n";
}

} // namespace

std::string Quote(const WCHAR* text) {
    // Printable ASCII goes as it is; anything else as a wide literal with escapes, so the script's own code
    // page never matters.
    bool plain = true;
    for (const WCHAR* c = text; *c != 0; ++c) {
        plain = plain && *c >= 0x20 && *c < 0x7F && *c != '\\';
    }
    if (plain) {
        std::string narrow;
        for (const WCHAR* c = text; *c != 0; ++c) {
            narrow += static_cast<char>(*c);
        }
        return QuoteNarrow(narrow);
    }
    std::string out = "L\"";
    for (const WCHAR* c = text; *c != 0; ++c) {
        if (*c >= 0x20 && *c < 0x7F && *c != '\\' && *c != '"') {
            out += static_cast<char>(*c);
        } else if (*c == '"') {
            out += "\"\"";
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%04X", static_cast<unsigned>(*c));
            out += escape;
        }
    }
    return out + "\"";
}

std::string WriteResourceScript(const ui::ResourceModule& module, const std::vector<IconFile>& icons,
                                const std::string& manifestPath) {
    std::string out =
        "// Written by pondwick-win32res from the program's resource tables (src/res); do not edit.\n\n";
    out += "LANGUAGE 0x09, 0x01\n\n";
    for (const ui::DialogTemplate& dialog : module.dialogs) {
        WriteDialog(out, dialog);
    }
    for (const IconFile& icon : icons) {
        out += Number(icon.id) + " ICON " + QuoteNarrow(icon.path) + "\n";
    }
    out += "\nSTRINGTABLE\nBEGIN\n";
    for (const ui::StringResource& entry : module.strings) {
        out += "    " + Number(entry.id) + ", " + Quote(entry.text) + "\n";
    }
    out += "END\n\n";
    // The application manifest: resource type 24, id 1.
    out += "1 24 " + QuoteNarrow(manifestPath) + "\n\n";
    if (module.version != nullptr) {
        WriteVersion(out, *module.version);
    }
    return out;
}

} // namespace pondwick::win32res
