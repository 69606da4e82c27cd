// This computer, served by the root service pondwick-hostd: the hosted network, the sharing and the
// hotspot clients' names all come from it. Only POSIX code lives here.
#include "platform/machine/posix/hotspot_interface.h"
#include "platform/machine/service_machine.h"
#include "platform/sharing/posix/ServiceSharingBackend.h"
#include "platform/win/errors.h"

#include <grp.h>
#include <mutex>
#include <sys/stat.h>
#include <vector>

namespace pondwick::machine {

namespace {

// The service is the system's: the program never starts it (it runs as root, the program never does).
class HostdEndpoint final : public wlansvc::protocol::ServiceEndpoint {
public:
    explicit HostdEndpoint(std::string socketPath) : m_socketPath(std::move(socketPath)) {}

    std::string SocketPath() const override { return m_socketPath; }
    DWORD EnsureRunning() override { return wlansvc::protocol::PingService(m_socketPath); }

private:
    const std::string m_socketPath;
};

class LinuxMachine final : public ServiceMachine {
public:
    explicit LinuxMachine(const std::string& socketPath)
        : ServiceMachine(std::make_shared<HostdEndpoint>(socketPath)) {}

    std::unique_ptr<sharing::SharingBackend> CreateSharingBackend() override {
        return sharing::CreateServiceSharingBackend(WirelessEndpoint());
    }
    // Here the hosted network must run before it can be shared: its interface is what dnsmasq serves and
    // what the sharing service lists as the hosted adapter. Reporting 10.0 takes the program's start-first
    // path, which later versions of the system take for the same reason.
    OsVersion Version() override { return {10, 0}; }
    // Whoever the service serves may change the sharing; it decides by our credentials.
    bool IsAdministrator() override {
        if (WirelessEndpoint()->EnsureRunning() != ERROR_SUCCESS) {
            return false;
        }
        // The window asks this once, at start-up, as the first thing it wants of the service: the moment to
        // say in its log which interface the hotspot is on.
        std::call_once(m_interfaceSaid, [this] { SayHotspotInterface(WirelessEndpoint()); });
        return true;
    }
    bool IsRefusedByServiceGroup(std::string& group) override {
        group.clear();
        if (WirelessEndpoint()->EnsureRunning() != ERROR_ACCESS_DENIED) {
            return false;
        }
        group = SocketGroup(WirelessEndpoint()->SocketPath());
        return true;
    }

private:
    std::once_flag m_interfaceSaid;

    // The service gives its socket its group (systemd's socket unit names the same one). Root's group is
    // no group: a socket of root's alone means that the service serves root alone.
    static std::string SocketGroup(const std::string& path) {
        struct stat info {};
        if (stat(path.c_str(), &info) != 0 || info.st_gid == 0) {
            return {};
        }
        std::vector<char> buffer(16384);
        group entry{};
        group* found = nullptr;
        if (getgrgid_r(info.st_gid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
            return {};
        }
        return found->gr_name;
    }
};

// A machine that was named wrongly: nothing answers, so every part of the program reports that its service
// cannot be started instead of working on a machine that was not asked for.
class NoServiceEndpoint final : public wlansvc::protocol::ServiceEndpoint {
public:
    std::string SocketPath() const override { return {}; }
    DWORD EnsureRunning() override { return ERROR_SERVICE_NOT_ACTIVE; }
};

class RefusedMachine final : public ServiceMachine {
public:
    RefusedMachine() : ServiceMachine(std::make_shared<NoServiceEndpoint>()) {}

    std::unique_ptr<sharing::SharingBackend> CreateSharingBackend() override {
        return sharing::CreateServiceSharingBackend(WirelessEndpoint());
    }
    OsVersion Version() override { return {10, 0}; }
    bool IsAdministrator() override { return false; }
};

} // namespace

std::unique_ptr<Machine> CreateLinuxMachine(const std::string& socketPath) {
    return std::make_unique<LinuxMachine>(socketPath);
}

std::unique_ptr<Machine> CreateRefusedMachine() {
    return std::make_unique<RefusedMachine>();
}

} // namespace pondwick::machine
