// The common control classes the program registers must cover every control its templates use: a class left
// out is registered by the toolkit and by Wine anyway, but on Windows the dialog cannot be created.
#include "app/CommonControls.h"

#include "platform/ui/dialog_template.h"
#include "res/Templates.h"

#include <gtest/gtest.h>

namespace {

using pondwick::ui::ControlKind;

// The InitCommonControlsEx flags of each kind of control; the values are Windows' own.
DWORD ClassesFor(ControlKind kind) {
    switch (kind) {
    case ControlKind::ListView:
        return 0x00000001; // ICC_LISTVIEW_CLASSES
    case ControlKind::UpDown:
        return 0x00000010; // ICC_UPDOWN_CLASS
    case ControlKind::Link:
        return 0x00008000; // ICC_LINK_CLASS
    default:
        return 0; // the system's own classes, always registered
    }
}

TEST(CommonControls, TheRequestCoversEveryControlOfTheTemplates) {
    const INITCOMMONCONTROLSEX request = pondwick::app::CommonControlsRequest();
    EXPECT_EQ(request.dwSize, 8u);
    EXPECT_EQ(request.dwICC & 0xFFu, 0xFFu) << "the older classes";
    bool sawLink = false;
    for (const pondwick::ui::DialogTemplate& dialog : pondwick::res::DialogTemplates()) {
        for (const pondwick::ui::ControlTemplate& control : dialog.controls) {
            const DWORD needed = ClassesFor(control.kind);
            EXPECT_EQ(request.dwICC & needed, needed)
                << "template " << dialog.id << ", control " << control.id;
            sawLink = sawLink || control.kind == ControlKind::Link;
        }
    }
    EXPECT_TRUE(sawLink) << "the templates are not the ones this test was written for";
}

} // namespace
