/*
 * Swaps in a modal hook for the object's life that records each message box and answers it IDOK,
 * hands other modal requests to `others`, and puts back the previous hook at destruction.
 */
#include "support/BoxRecorder.h"

namespace pondwick::test {

BoxRecorder::BoxRecorder(Others others) {
    m_previous = ui::SetModalHook(
        [this, others = std::move(others)](const ui::ModalRequest& request) -> std::optional<INT_PTR> {
            if (request.kind == ui::ModalRequest::Kind::MessageBox) {
                boxes.push_back(request);
                return IDOK;
            }
            // Without `others`, nullopt lets the modal window run as usual.
            return others ? others(request) : std::nullopt;
        });
}

BoxRecorder::~BoxRecorder() {
    // Restores whatever hook the constructor displaced.
    ui::SetModalHook(std::move(m_previous));
}

std::vector<WString> BoxRecorder::Texts() const {
    std::vector<WString> texts;
    for (const ui::ModalRequest& box : boxes) {
        texts.push_back(box.text);
    }
    return texts;
}

} // namespace pondwick::test
