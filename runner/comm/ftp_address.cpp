/*
 * Turns server names, remote paths and proxy settings into the host, URL and route of an FTP
 * request. Paths first take their wire encoding and are then escaped byte by byte into a URL. The
 * route choice consults the bypass list first and then goes through the proxy entries. Nothing is
 * kept between calls.
 */
#include "runner/comm/ftp_address.h"

#include <vector>

#include "runner/comm/ftp_listing.h"
#include "runner/util/byte_text.h"
#include "xbase/base/codepage.h"

namespace portiva {
namespace {

std::string lowerAscii(std::string_view text) {
    std::string s(text);
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// Empty pieces are dropped, so "a; b" gives two parts. The parts are views into `text`, which must
// outlive them.
std::vector<std::string_view> splitAny(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> parts;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t end = text.find_first_of(separators, i);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        if (stop > i) parts.push_back(text.substr(i, stop - i));
        i = stop + 1;
    }
    return parts;
}

bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Splits at the last colon: "proxy:8080" gives "proxy" and 8080. If anything but digits follows
// the colon, the whole text is the host and the default port stays.
void splitHostPort(std::string_view text, std::string& host, int& port, int defaultPort) {
    port = defaultPort;
    const std::size_t colon = text.rfind(':');
    if (colon != std::string_view::npos && colon + 1 < text.size()) {
        int p = 0;
        for (char c : text.substr(colon + 1)) {
            if (c < '0' || c > '9') return void(host = std::string(text));
            p = p * 10 + (c - '0');
        }
        port = p;
        text = text.substr(0, colon);
    }
    host = std::string(text);
}

}  // namespace

std::string normalizeFtpServer(std::string_view server) {
    std::string s = lowerAscii(trimView(server));
    if (s.starts_with("ftp://")) s.erase(0, 6);
    while (!s.empty() && s.back() == '/')
        s.pop_back();
    return s;
}

std::string toWireName(std::string_view path, bool utf8) {
    return utf8 ? xbase::cp1252ToUtf8(path) : std::string(path);
}

std::string fromWireName(std::string_view wire, bool utf8) {
    return utf8 ? xbase::utf8ToCp1252(wire) : std::string(wire);
}

bool isSingleLine(std::string_view text) {
    // The length 3 is needed because the NUL would otherwise end the set of characters early.
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string ftpUrl(std::string_view host, int port, std::string_view wirePath, bool directory) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "ftp://" + std::string(host) + ":" + std::to_string(port) + "/";
    if (wirePath.starts_with('/')) {
        url += "%2F";
        wirePath.remove_prefix(1);
    }
    // The byte must be unsigned for the table index: 0xFC gives 15 and 12, hence "%FC", where a
    // signed char would index below zero.
    for (unsigned char c : wirePath) {
        if (unreserved(c) || c == '/') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    // The empty path already ends in the slash after the port and gets no second one.
    if (directory && !url.ends_with('/')) url += '/';
    return url;
}

bool bypassesProxy(std::string_view server, std::string_view bypassList) {
    const std::string host = lowerAscii(server);
    for (std::string_view entry : splitAny(bypassList, " \t;,")) {
        const std::string e = lowerAscii(entry);
        if (e == "<local>") {
            if (host.find('.') == std::string::npos) return true;
        } else if (matchesFilePattern(host, e) && e != "*.*") {
            return true;
        } else if (e == "*.*" && host.find('.') != std::string::npos) {
            // `*.*` is decided here and not by the pattern match above, so that it covers names
            // with a dot but not a plain "kasse7".
            return true;
        }
    }
    return false;
}

FtpProxyRoute chooseFtpProxy(int accessType, std::string_view proxyName,
                             std::string_view bypassList, std::string_view server) {
    FtpProxyRoute route;
    if (accessType == ftpaccess::kPreconfig) {
        route.kind = FtpProxyRoute::Kind::Environment;
        return route;
    }
    if (accessType != ftpaccess::kProxy || bypassesProxy(server, bypassList)) return route;
    std::string httpEntry;
    for (std::string_view entry : splitAny(proxyName, " \t;")) {
        const std::string e = lowerAscii(entry);
        if (e.starts_with("ftp=") || e.starts_with("ftp://")) {
            // The lower-case copy serves the comparison; the host is cut from the original entry
            // and keeps its case.
            const std::size_t skip = e.starts_with("ftp=") ? 4 : 6;
            route.kind = FtpProxyRoute::Kind::FtpProxy;
            splitHostPort(std::string_view(entry).substr(skip), route.host, route.port, 21);
            if (route.host.starts_with("ftp://")) route.host.erase(0, 6);
            return route;
        }
        // The first HTTP entry is only remembered, because an FTP entry further on still wins.
        // Entries for other protocols, such as "https=", are passed over.
        if (httpEntry.empty()) {
            if (e.starts_with("http=")) {
                httpEntry = std::string(entry.substr(5));
            } else if (e.find('=') == std::string::npos) {
                httpEntry = std::string(entry);
            }
        }
    }
    if (httpEntry.empty()) return route;
    if (lowerAscii(httpEntry).starts_with("http://")) httpEntry.erase(0, 7);
    route.kind = FtpProxyRoute::Kind::HttpTunnel;
    splitHostPort(httpEntry, route.host, route.port, 80);
    route.proxy = "http://" + route.host + ":" + std::to_string(route.port);
    return route;
}

}  // namespace portiva
