// Host names and the user's rights.
#pragma once

#include <string>
#include <string_view>

namespace portiva {

// `IPNumFromName`: the first IPv4 address of the host ("192.168.1.20"); empty when the name
// cannot be resolved (or is empty).
std::string IPNumFromName(std::string_view host);

// `IsAdmin`: true for root and for members of the groups that administer a Debian or Red Hat
// system (sudo, wheel, adm); true also when the groups cannot be read.
bool IsAdmin();

}  // namespace portiva
