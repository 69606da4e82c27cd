// The toolkit warns on standard error when XDG_RUNTIME_DIR is unset (a root shell, su, a service) and then
// uses a folder of its own. The program chooses its folders itself, so that warning tells the person nothing
// they could act on. Setting the variable instead would change where the program and every child it starts
// look for the simulated machine, so only the message is dropped; every other message goes on as before.
#include "platform/ui/qt/toolkit_messages.h"

#include <QString>
#include <QtGlobal>

namespace pondwick::ui::detail {

namespace {

QtMessageHandler g_previous = nullptr; // set once, before the toolkit starts

void Filter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg &&
        message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) {
        return;
    }
    if (g_previous != nullptr) {
        g_previous(type, context, message);
    }
}

} // namespace

void FilterToolkitMessages() {
    // Installing returns the handler in force, which is the toolkit's default when none was set before.
    g_previous = qInstallMessageHandler(Filter);
}

} // namespace pondwick::ui::detail
