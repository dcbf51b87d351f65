/*
 * Answers two questions from the system's own databases: which IPv4 address a host name has, and
 * whether the process runs with administering rights.
 */
#include "runner/util/host_address.h"

#include <arpa/inet.h>
#include <grp.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <vector>

#include "runner/util/byte_text.h"

namespace portiva {

std::string IPNumFromName(std::string_view host) {
    const std::string name = trim(host);
    if (name.empty()) return {};
    addrinfo hints{};
    // Restricts the results to IPv4, which the cast to sockaddr_in below relies on.
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return {};
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    const bool ok = ::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr;
    ::freeaddrinfo(found);
    return ok ? text : std::string();
}

bool IsAdmin() {
    if (::geteuid() == 0) return true;
    // A size of 0 only asks for the number of groups, which sizes the buffer for the second call.
    const int count = ::getgroups(0, nullptr);
    if (count < 0) return true;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    if (::getgroups(count, groups.data()) < 0) return true;
    for (const char* name : {"sudo", "wheel", "adm"}) {
        const group* g = ::getgrnam(name);
        // A group that this system does not define is passed over.
        if (!g) continue;
        for (gid_t id : groups) {
            if (id == g->gr_gid) return true;
        }
    }
    return false;
}

}  // namespace portiva
