#include "app/CommonControls.h"

namespace pondwick::app {

INITCOMMONCONTROLSEX CommonControlsRequest() {
    INITCOMMONCONTROLSEX request{};
    request.dwSize = sizeof(request);
    // The list view and up-down come with the older classes; the links need their own flag, or on Windows
    // the main window cannot be created and the program ends without a window.
    request.dwICC = ICC_WIN95_CLASSES | kIccLinkClass;
    return request;
}

} // namespace pondwick::app
