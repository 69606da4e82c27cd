// A session bus of the test's own (a dbus-daemon child, gone with the fixture), and a notification server on
// it that records what it was asked to show.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QThread>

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
    QThread m_thread;
    std::unique_ptr<QObject> m_home; // lives in m_thread
    Object* m_object = nullptr;      // made, used and deleted in m_thread
    QString m_connection;
    bool m_registered = false;
};

} // namespace pondwick::test
