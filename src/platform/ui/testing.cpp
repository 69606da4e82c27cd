// Running a dialog around a test's body, through the modal hook. Only portable code lives here; driving
// the controls is the toolkit edge's.
#include "platform/ui/testing.h"

#include "platform/ui/message_box.h"

#include <optional>

namespace pondwick::ui::test {

namespace {

INT_PTR Run(CDialog& dialog, const std::function<void()>& body, std::optional<INT_PTR> endWith) {
    bool ran = false;
    ModalHook previous;
    previous = SetModalHook([&](const ModalRequest& request) -> std::optional<INT_PTR> {
        if (request.kind != ModalRequest::Kind::Dialog || request.dialog != &dialog || ran) {
            return previous ? previous(request) : std::nullopt;
        }
        ran = true;
        body();
        return endWith; // ignored when the body has ended the dialog already
    });
    const INT_PTR result = dialog.DoModal();
    SetModalHook(previous);
    return result;
}

} // namespace

INT_PTR RunModal(CDialog& dialog, const std::function<void()>& body) {
    return Run(dialog, body, IDCANCEL);
}

INT_PTR RunModalUntilEnded(CDialog& dialog, const std::function<void()>& body) {
    return Run(dialog, body, std::nullopt);
}

} // namespace pondwick::ui::test
