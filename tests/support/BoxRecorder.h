// Message boxes answered as a user pressing OK, and recorded, while the object lives. Other modal windows go
// to `others` when given (a result answers them, nothing lets them run), else run as usual. The hook that was
// in place before comes back at the end.
#pragma once

#include "platform/ui/message_box.h"

#include <functional>
#include <optional>
#include <vector>

namespace pondwick::test {

class BoxRecorder {
public:
    using Others = std::function<std::optional<INT_PTR>(const ui::ModalRequest&)>;
    explicit BoxRecorder(Others others = {});
    ~BoxRecorder();
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    std::vector<WString> Texts() const;

    // The window thread's, where the hook runs; others read it once that thread is done with the window.
    std::vector<ui::ModalRequest> boxes;

private:
    ui::ModalHook m_previous;
};

} // namespace pondwick::test
