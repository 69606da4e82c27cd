// arp -a: the hosted network's clients as the current machine's wireless service lists them, then the rest of
// the kernel's own ARP table, in the layout the program's address resolver reads.
#include "tools/common/ArpTool.h"

#include <arpa/inet.h>
#include <cstdio>
#include <fstream>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>

namespace {

std::string ReadFile(const char* path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<pondwick::tools::DeviceInfo> ListDevices() {
    std::vector<pondwick::tools::DeviceInfo> devices;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return devices;
    }
    for (const ifaddrs* item = list; item != nullptr; item = item->ifa_next) {
        if (item->ifa_addr == nullptr || item->ifa_addr->sa_family != AF_INET) {
            continue;
        }
        char address[INET_ADDRSTRLEN] = {};
        const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(item->ifa_addr);
        inet_ntop(AF_INET, &ipv4->sin_addr, address, sizeof address);
        devices.push_back({item->ifa_name, address, if_nametoindex(item->ifa_name)});
    }
    freeifaddrs(list);
    return devices;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    // Only a valid command line needs the service.
    std::unique_ptr<pondwick::tools::HostedNetworkControl> control;
    if (arguments.size() == 1 && (arguments[0] == "-a" || arguments[0] == "-g")) {
        control = pondwick::tools::ConnectToService(pondwick::tools::ServiceStart::Never, error);
    }
    std::string out;
    std::string err;
    const int code = pondwick::tools::RunArp(arguments, control.get(), error, ReadFile("/proc/net/arp"),
                                             ListDevices(), out, err);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    std::fwrite(err.data(), 1, err.size(), stderr);
    return code;
}
