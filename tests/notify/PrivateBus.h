// A session bus of the test's own (a dbus-daemon child, gone with the fixture), and a notification server on
// it that records what it was asked to show.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

#include <QDBusConnection>
#include <QEventLoop>
#include <QObject>
#include <QString>

namespace pondwick::test {

class PrivateBus {
public:
    // `serviceFiles`: a folder of D-Bus service files the bus may start services from, or empty.
    explicit PrivateBus(const std::string& serviceFiles = {});
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the daemon did not start.
    const QString& Address() const { return m_address; }

private:
    std::string m_folder;
    pid_t m_pid = -1;
    QString m_address;
};

struct ShownNotification {
    QString appName, appIcon, summary, body, desktopEntry;
    int imageWidth = 0;
    quint32 imageFirstPixel = 0; // RGBA, as sent
};

// Serves org.freedesktop.Notifications on its own thread, as a desktop's notification server does.
class FakeNotificationServer {
public:
    enum class Mode { Answer, NeverAnswer };
    FakeNotificationServer(const QString& address, Mode mode);
    ~FakeNotificationServer();

    bool Registered() const { return m_registered; }
    std::vector<ShownNotification> Shown() const;

    struct Object;

private:
    std::thread m_thread;
    QEventLoop* m_loop = nullptr;     // m_thread's; set before Registered is known
    std::unique_ptr<Object> m_object; // made before m_thread starts, released after it ends
    bool m_registered = false;        // set before the constructor returns
};

} // namespace pondwick::test
