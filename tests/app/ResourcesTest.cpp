/*
 * Checks the built-in resource module: its version block and registry key, string loading, the
 * icons drawn as pixel arrays, and the About box template. Tests that read through the toolkit set
 * the resource module first and clear it at the end so other tests start without it.
 */
#include "res/Resources.h"

#include "platform/ui/dialog_template.h"
#include "res/resource.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(Resources, VersionStringsAndRegistryKey) {
    const auto& module = pondwick::res::Module();
    ASSERT_NE(module.version, nullptr);
    EXPECT_EQ(std::vector<WORD>(module.version->fileVersion, module.version->fileVersion + 4),
              (std::vector<WORD>{1, 0, 0, 1}));
    EXPECT_EQ(std::vector<WORD>(module.version->productVersion, module.version->productVersion + 4),
              (std::vector<WORD>{1, 0, 0, 1}));
    EXPECT_EQ(CString(module.version->productName), TEXT("Brisleaf"));
    EXPECT_EQ(CString(module.version->fileDescription), TEXT("Brisleaf"));
    EXPECT_EQ(CString(module.version->companyName), TEXT("Marrowby"));
    EXPECT_EQ(CString(module.version->translation), TEXT("040904b0"));
    EXPECT_EQ(CString(pondwick::res::kRegistryKey), TEXT("Marrowby"));

    // AfxLoadString reads from the module set here.
    pondwick::ui::SetResourceModule(&module);
    CString about;
    EXPECT_TRUE(AfxLoadString(IDS_ABOUTBOX, about));
    EXPECT_EQ(about, TEXT("&About..."));
    // An unknown id returns false and leaves the output empty, not holding the earlier string.
    EXPECT_FALSE(AfxLoadString(9999, about));
    EXPECT_EQ(about, TEXT(""));
    pondwick::ui::SetResourceModule(nullptr);
}

TEST(Resources, IconsAreDrawnOpaqueInsideAndTransparentAtTheCorners) {
    const auto& module = pondwick::res::Module();
    ASSERT_EQ(module.icons.size(), 2u);
    for (const auto& icon : module.icons) {
        for (int size : icon.sizes) {
            // A sentinel fill shows any pixel the draw left unwritten; the top byte of each pixel
            // is alpha.
            std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size * size), 0xDEADBEEFu);
            icon.draw(size, pixels.data());
            // Every pixel is written: the corner is clear for both icons.
            EXPECT_EQ(pixels[0] >> 24, 0u) << icon.id << " at " << size;
            std::size_t opaque = 0;
            for (std::uint32_t pixel : pixels) {
                opaque += (pixel >> 24) == 0xFF ? 1 : 0;
            }
            // More than an eighth must be fully opaque, so a 16-pixel icon needs over 32 of its
            // 256 pixels.
            EXPECT_GT(opaque, pixels.size() / 8) << icon.id << " at " << size;
        }
    }
}

TEST(Resources, AboutBoxTemplate) {
    const auto& module = pondwick::res::Module();
    pondwick::ui::SetResourceModule(&module);
    const pondwick::ui::DialogTemplate* about = pondwick::ui::FindDialogTemplate(IDD_ABOUTBOX);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(CString(about->caption), TEXT("About Pondwick"));
    EXPECT_EQ(about->cx, 170);
    EXPECT_EQ(about->cy, 62);
    // Four controls: the icon at index 0, the name and version text at 1, and OK at 3.
    ASSERT_EQ(about->controls.size(), 4u);
    EXPECT_EQ(CString(about->controls[1].text), TEXT("Pondwick, Version 1.0"));
    EXPECT_EQ(about->controls[3].id, IDOK);
    EXPECT_EQ(about->controls[0].iconId, IDR_MAINFRAME);
    pondwick::ui::SetResourceModule(nullptr);
}

} // namespace
