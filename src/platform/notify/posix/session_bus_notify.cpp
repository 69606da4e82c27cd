// Desktop notifications through the freedesktop notification service on the session bus. Qt code lives here.
#include "platform/notify/notify.h"
#include "platform/tray/program.h"
#include "platform/win/errors.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace pondwick::notify {

namespace {

const QString kConnectionName = QStringLiteral("pondwick-notify");
const QString kBusService = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// Every call waits at most this long. A notification server answers in milliseconds; one that is started on
// demand by the bus may take longer, and then shows the notification after we have stopped waiting.
constexpr int kCallTimeoutMs = 1000;
// The program's icon is sent at about this size, as the image the server shows beside the text.
constexpr int kImageSize = 48;

// A connection to the session bus for one notification, closed again after it: notifications are rare, and a
// connection kept open would go on pointing at a bus that has gone when the session's bus is restarted.
// Connecting to a socket that is not there fails at once.
class SessionBus {
public:
    SessionBus() : m_connection(Connect()) {}
    ~SessionBus() { QDBusConnection::disconnectFromBus(kConnectionName); }
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    bool Connected() const { return m_connection.isConnected(); }
    const QDBusConnection& Get() const { return m_connection; }

private:
    // The address the environment names now; the bus library would keep the first one it read.
    static QDBusConnection Connect() {
        if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
            address != nullptr && *address != 0) {
            return QDBusConnection::connectToBus(QString::fromLocal8Bit(address), kConnectionName);
        }
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnectionName);
    }

    QDBusConnection m_connection;
};

// Blocking, bounded: the reply, or an error reply (timeouts included).
QDBusMessage Call(const QDBusConnection& bus, const QDBusMessage& request) {
    return bus.call(request, QDBus::Block, kCallTimeoutMs);
}

bool BusAnswersTrue(const QDBusConnection& bus, const QString& method, const QVariantList& arguments) {
    QDBusMessage request = QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService, method);
    request.setArguments(arguments);
    const QDBusMessage reply = Call(bus, request);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().first().toBool();
}

// Servers are often started by the bus on the first call, so one that is not running yet but can be started
// counts as there.
bool ServiceThere(const QDBusConnection& bus) {
    if (BusAnswersTrue(bus, QStringLiteral("NameHasOwner"), {kService})) {
        return true;
    }
    const QDBusMessage reply =
        Call(bus, QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService,
                                                 QStringLiteral("ListActivatableNames")));
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().first().toStringList().contains(kService);
}

DWORD ErrorOf(const QDBusMessage& reply) {
    if (reply.type() == QDBusMessage::ReplyMessage) {
        return ERROR_SUCCESS;
    }
    switch (QDBusError(reply).type()) {
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        return WAIT_TIMEOUT;
    case QDBusError::ServiceUnknown:
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
        return ERROR_NOT_FOUND;
    case QDBusError::Disconnected:
        return ERROR_SERVICE_NOT_ACTIVE;
    default:
        return ERROR_GEN_FAILURE;
    }
}

// The image hint's layout: width, height, row stride, alpha, bits a sample, samples a pixel, RGBA bytes.
QVariant IconImage() {
    const ui::IconResource* icon = tray::ProgramIcon();
    if (icon == nullptr) {
        return {};
    }
    const int size = *std::min_element(icon->sizes.begin(), icon->sizes.end(), [](int a, int b) {
        return std::abs(a - kImageSize) < std::abs(b - kImageSize);
    });
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    icon->draw(size, pixels.data());
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(pixels.size() * 4));
    for (const std::uint32_t argb : pixels) {
        bytes.append(static_cast<char>((argb >> 16) & 0xFF));
        bytes.append(static_cast<char>((argb >> 8) & 0xFF));
        bytes.append(static_cast<char>(argb & 0xFF));
        bytes.append(static_cast<char>((argb >> 24) & 0xFF));
    }
    QDBusArgument image;
    image.beginStructure();
    image << size << size << size * 4 << true << 8 << 4 << bytes;
    image.endStructure();
    return QVariant::fromValue(image);
}

QString ProgramName() {
    if (const WCHAR* name = tray::ProgramDisplayName(); name != nullptr) {
        return QString::fromUtf16(name);
    }
    return QCoreApplication::applicationName();
}

} // namespace

bool Available() {
    const SessionBus bus;
    return bus.Connected() && ServiceThere(bus.Get());
}

DWORD ShowNotification(const std::wstring& title, const std::wstring& body) {
    const SessionBus bus;
    if (!bus.Connected()) {
        return ERROR_SERVICE_NOT_ACTIVE;
    }
    QVariantMap hints;
    const WString fileName = tray::ProgramFileName();
    if (!fileName.empty()) {
        hints.insert(QStringLiteral("desktop-entry"), QString::fromStdU16String(fileName));
    }
    if (QVariant image = IconImage(); image.isValid()) {
        hints.insert(QStringLiteral("image-data"), image);
    }
    QDBusMessage request =
        QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    request.setArguments({ProgramName(), 0U, QString::fromStdU16String(fileName),
                          QString::fromStdWString(title), QString::fromStdWString(body), QStringList(), hints,
                          -1});
    return ErrorOf(Call(bus.Get(), request));
}

} // namespace pondwick::notify
