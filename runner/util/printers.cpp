/*
 * Fetches the whole list of CUPS destinations, compares each full name with the wanted one and
 * releases the list.
 */
#include "runner/util/printers.h"

#include <cups/cups.h>

#include <string>

#include "runner/util/byte_text.h"

namespace portiva {

bool PrnInstalled(std::string_view name) {
    const std::string wanted = trim(name);
    if (wanted.empty()) return false;
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    bool found = false;
    // The loop ends through `found`, not by a return, so that the list is freed below.
    for (int i = 0; i < count && !found; ++i) {
        std::string full = dests[i].name ? dests[i].name : "";
        if (dests[i].instance) full += "/" + std::string(dests[i].instance);
        found = equalsNoCase(full, wanted);
    }
    cupsFreeDests(count, dests);
    return found;
}

}  // namespace portiva
