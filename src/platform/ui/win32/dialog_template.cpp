// Dialog templates as the system's dialog manager reads them: the program's own resource, or one built in
// memory from the framework's table. Windows code lives here.
#include "platform/ui/win32/control_classes.h"
#include "platform/ui/win32/peer.h"

#include <cstring>

namespace pondwick::ui::detail {

namespace {

class TemplateWriter {
public:
    void Word(WORD value) { Append(&value, sizeof value); }
    void Dword(DWORD value) { Append(&value, sizeof value); }
    void Short(short value) { Append(&value, sizeof value); }
    void Text(const WCHAR* text) {
        for (const WCHAR* c = text != nullptr ? text : L""; *c != 0; ++c) {
            Word(static_cast<WORD>(*c));
        }
        Word(0);
    }
    void Text(const char* text) {
        for (const char* c = text; *c != 0; ++c) {
            Word(static_cast<WORD>(static_cast<unsigned char>(*c)));
        }
        Word(0);
    }
    void AlignToDword() {
        while (m_bytes.size() % 4 != 0) {
            m_bytes.push_back(0);
        }
    }
    std::vector<BYTE> Take() { return std::move(m_bytes); }

private:
    void Append(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const BYTE*>(data);
        m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    }
    std::vector<BYTE> m_bytes;
};

} // namespace

// The extended layout (DLGTEMPLATEEX), the one the resource compiler writes for DIALOGEX.
std::vector<BYTE> BuildDialogTemplate(const DialogTemplate& dialogTemplate) {
    TemplateWriter out;
    out.Word(1);      // version
    out.Word(0xFFFF); // extended
    out.Dword(0);     // help id
    out.Dword(dialogTemplate.exStyle);
    out.Dword(dialogTemplate.style);
    out.Word(static_cast<WORD>(dialogTemplate.controls.size()));
    out.Short(dialogTemplate.x);
    out.Short(dialogTemplate.y);
    out.Short(dialogTemplate.cx);
    out.Short(dialogTemplate.cy);
    out.Word(0); // no menu
    out.Word(0); // the system's dialog class
    out.Text(dialogTemplate.caption);
    if ((dialogTemplate.style & DS_SETFONT) != 0) {
        out.Word(dialogTemplate.pointSize);
        out.Word(FW_NORMAL);
        out.Word(0x0100); // not italic; DEFAULT_CHARSET
        out.Text(dialogTemplate.fontFace);
    }
    for (const ControlTemplate& control : dialogTemplate.controls) {
        out.AlignToDword();
        out.Dword(0); // help id
        out.Dword(0); // extended style
        out.Dword(control.style | WS_CHILD | WS_VISIBLE);
        out.Short(control.x);
        out.Short(control.y);
        out.Short(control.cx);
        out.Short(control.cy);
        out.Dword(static_cast<DWORD>(control.id));
        out.Text(ControlClassName(control.kind));
        if (control.kind == ControlKind::Static && (control.style & SS_TYPEMASK) == SS_ICON) {
            out.Word(0xFFFF);
            out.Word(static_cast<WORD>(control.iconId));
        } else {
            out.Text(control.text);
        }
        out.Word(0); // no creation data
    }
    return out.Take();
}

std::vector<BYTE> LoadDialogTemplate(UINT id) {
    std::vector<BYTE> bytes;
    HMODULE module = GetModuleHandleW(nullptr);
    if (HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5) /* RT_DIALOG */);
        resource != nullptr) {
        HGLOBAL loaded = LoadResource(module, resource);
        const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
        const DWORD size = SizeofResource(module, resource);
        if (data != nullptr && size != 0) {
            bytes.assign(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size);
        }
    } else if (const DialogTemplate* table = FindDialogTemplate(id); table != nullptr) {
        bytes = BuildDialogTemplate(*table);
    }
    // The framework shows the window itself once the dialog is initialised (or never, in tests).
    if (bytes.size() >= 16) {
        const bool extended = bytes[2] == 0xFF && bytes[3] == 0xFF;
        const std::size_t styleAt = extended ? 12 : 0;
        DWORD style = 0;
        std::memcpy(&style, bytes.data() + styleAt, sizeof style);
        style &= ~static_cast<DWORD>(WS_VISIBLE);
        std::memcpy(bytes.data() + styleAt, &style, sizeof style);
    }
    return bytes;
}

} // namespace pondwick::ui::detail
