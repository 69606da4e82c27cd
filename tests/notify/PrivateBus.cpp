/*
 * Starts a private dbus-daemon as a child process, with a config written into a fresh temporary
 * folder, and takes the bus address the daemon prints. On destruction it stops and reaps that
 * child and removes the folder. FakeNotificationServer connects to that address on a thread of its
 * own, registers a virtual object at the notifications path and claims the service name. It then
 * records each Notify call's fields into a mutex-guarded list that the test reads through Shown.
 * Its constructor blocks until registration has been tried, and its destructor posts a quit to
 * that thread's event loop and joins the thread.
 */
#include "PrivateBus.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QVariantMap>

namespace pondwick::test {

namespace {

// mkdtemp replaces the X's in place and creates the folder. On failure this returns an empty
// string, which the constructor takes to mean no bus.
std::string MakeFolder() {
    char pattern[] = "/tmp/pondwick-bus-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made != nullptr ? made : "";
}

// Everyone may talk to and own anything: it is the test's own bus.
void WriteConfig(const std::string& path, const std::string& folder, const std::string& serviceFiles) {
    std::ofstream config(path);
    // With unix:dir the daemon chooses its own socket name inside this bus's own folder.
    config << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
              "<busconfig><type>session</type><listen>unix:dir="
           << folder << "</listen>";
    // An empty serviceFiles leaves the servicedir element out altogether.
    if (!serviceFiles.empty()) {
        config << "<servicedir>" << serviceFiles << "</servicedir>";
    }
    config << "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
              "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
}

} // namespace

// Every early return below leaves m_pid at -1 and m_address empty, which Address reports as a
// daemon that did not start.
PrivateBus::PrivateBus(const std::string& serviceFiles) : m_folder(MakeFolder()) {
    if (m_folder.empty()) {
        return;
    }
    const std::string config = m_folder + "/bus.conf";
    WriteConfig(config, m_folder, serviceFiles);
    int out[2];
    // Both pipe ends close on exec. The child's dup2 onto descriptor 1 makes a copy without that
    // flag, so the daemon keeps its standard output but not the extra ends.
    if (pipe2(out, O_CLOEXEC) != 0) {
        return;
    }
    std::string configArgument = "--config-file=" + config;
    // The argument array is built before fork, so the child only has to make the few calls listed
    // below.
    char* argv[] = {const_cast<char*>("dbus-daemon"),       configArgument.data(),
                    const_cast<char*>("--nofork"),          const_cast<char*>("--nopidfile"),
                    const_cast<char*>("--print-address=1"), nullptr};
    // The parent's pid is taken before fork so that the child can tell whether the parent already
    // died before prctl ran; the death signal would not fire in that case.
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
        // The bus ends with the test process however that ends (a failed check that aborts, a crash, a
        // timeout's kill), not only through the destructor. Only calls safe after fork in a threaded process.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent || dup2(out[1], 1) < 0) {
            // _exit leaves the parent's copied stdio buffers and exit handlers alone.
            _exit(127);
        }
        execvp("dbus-daemon", argv);
        _exit(127);
    }
    // The parent closes its write end so that the read loop sees end of file when the child exits
    // without printing, instead of blocking.
    close(out[1]);
    if (m_pid < 0) {
        close(out[0]);
        return;
    }
    // The daemon prints its address once it listens.
    std::string line;
    char c = 0;
    // Reads one byte at a time so that nothing past the first newline is consumed. End of file or
    // an error ends the loop with a partial or empty line.
    while (read(out[0], &c, 1) == 1 && c != '\n') {
        line += c;
    }
    close(out[0]);
    // If exec fails, the child exits at once, the read sees end of file, and the address stays
    // empty.
    m_address = QString::fromStdString(line);
}

PrivateBus::~PrivateBus() {
    if (m_pid > 0) {
        // After SIGTERM, waitpid is retried when interrupted so that the child is reaped and not
        // left as a zombie.
        kill(m_pid, SIGTERM);
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (!m_folder.empty()) {
        std::error_code ignored;
        // The error_code overload reports failure instead of throwing it out of the destructor.
        std::filesystem::remove_all(m_folder, ignored);
    }
}

// Receives every message sent to the path it is registered at and keeps the Notify calls.
struct FakeNotificationServer::Object final : QDBusVirtualObject {
    explicit Object(Mode answering) : mode(answering) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // Notify carries eight arguments in the notification spec's order. Returning false hands
        // any other message back to Qt's own handling.
        if (message.member() != QLatin1String("Notify") || message.arguments().size() != 8) {
            return false;
        }
        const QVariantList arguments = message.arguments();
        ShownNotification call;
        call.appName = arguments[0].toString();
        // Indexes 1, 5 and 7 are skipped; only the name, icon, summary, body and hints are kept.
        call.appIcon = arguments[2].toString();
        call.summary = arguments[3].toString();
        call.body = arguments[4].toString();
        // The hints map arrives as a QDBusArgument, so qdbus_cast is needed to turn it into a map.
        const QVariantMap hints = qdbus_cast<QVariantMap>(arguments[6]);
        call.desktopEntry = hints.value(QStringLiteral("desktop-entry")).toString();
        if (hints.contains(QStringLiteral("image-data"))) {
            const QDBusArgument image = hints.value(QStringLiteral("image-data")).value<QDBusArgument>();
            int width = 0, height = 0, stride = 0, bits = 0, channels = 0;
            bool alpha = false;
            QByteArray data;
            image.beginStructure();
            // The order of extraction must match the image-data structure: width, height, row
            // stride, alpha flag, bits per sample, channels, bytes.
            image >> width >> height >> stride >> alpha >> bits >> channels >> data;
            image.endStructure();
            call.imageWidth = width;
            if (data.size() >= 4) {
                // Packs the first four bytes big-endian, so the bytes 0x11 0x22 0x33 0x44 give
                // 0x11223344. The quint8 cast keeps a negative char from filling the upper bits.
                call.imageFirstPixel = (quint32(quint8(data[0])) << 24) | (quint32(quint8(data[1])) << 16) |
                                       (quint32(quint8(data[2])) << 8) | quint32(quint8(data[3]));
            }
        }
        {
            // Shown reads this list from the test's thread while calls arrive on the server's
            // thread.
            std::lock_guard lock(mutex);
            shown.push_back(call);
        }
        // In NeverAnswer mode the call is still recorded and marked handled, but the caller gets
        // no reply.
        if (mode == Mode::Answer) {
            // Every call gets the same notification id, 1.
            connection.send(message.createReply(QVariant::fromValue(quint32(1))));
        }
        return true;
    }

    const Mode mode;
    mutable std::mutex mutex;
    std::vector<ShownNotification> shown; // guarded by mutex
};

// The server's thread runs an event loop of its own, handed over through the standard library's
// synchronisation only, so that the race checker sees every hand-over (it cannot see Qt's).
FakeNotificationServer::FakeNotificationServer(const QString& address, Mode mode) {
    // The lambda holds ready by reference, which only works because the constructor waits on its
    // future before this local goes away.
    std::promise<void> ready;
    m_thread = std::thread([this, address, mode, &ready] {
        const QString name = QStringLiteral("fake-notification-server");
        {
            // A named connection made in this thread, so that the same name can be disconnected
            // once the copy is gone.
            QDBusConnection bus = QDBusConnection::connectToBus(address, name);
            QEventLoop loop;
            // m_loop, m_object and m_registered are all written before ready.set_value, which
            // makes them visible to the constructor once its wait returns.
            m_loop = &loop;
            // Made here: calls are delivered in the thread of the object that serves them.
            m_object = std::make_unique<Object>(mode);
            // Short-circuits: a bus that is not connected skips both registrations, and any
            // failure leaves Registered false.
            m_registered =
                bus.isConnected() &&
                bus.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), m_object.get()) &&
                bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
            ready.set_value();
            // Runs until the destructor's queued quit arrives.
            loop.exec();
            // Unregistering before the reset means no message can be dispatched to the destroyed
            // object.
            bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
            m_object.reset();
        }
        // Runs after the block has destroyed the connection copy, so that nothing still uses the
        // named connection.
        QDBusConnection::disconnectFromBus(name);
    });
    ready.get_future().wait();
}

FakeNotificationServer::~FakeNotificationServer() {
    // The quit is posted to the loop's own thread. If the constructor returned before exec
    // started, the posted event waits in the queue and ends the loop as soon as it runs.
    QMetaObject::invokeMethod(m_loop, &QEventLoop::quit, Qt::QueuedConnection);
    m_thread.join();
}

std::vector<ShownNotification> FakeNotificationServer::Shown() const {
    // Reads through m_object, which the server thread resets when it finishes, so this is only
    // usable while the server is alive.
    std::lock_guard lock(m_object->mutex);
    return m_object->shown;
}

} // namespace pondwick::test
