// Where an FTP operation goes: the server name as the callers give it, the URL of a remote
// path, the names on the wire, and the proxy route chosen from the proxy settings.
//
// Remote paths are bytes in Windows-1252, as every text of the runner; a server that offers
// UTF8 in its feature list gets them in UTF-8, any other the bytes as they are. A path that
// begins with "/" is absolute on the server, any other is relative to the folder the login
// ends in. Pure functions, safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace portiva {

// The server name trimmed, in lower case, without a leading "ftp://" (any case) and without a
// trailing "/".
std::string normalizeFtpServer(std::string_view server);

// A remote path on the wire: UTF-8 when the server speaks it, else the bytes unchanged.
std::string toWireName(std::string_view path, bool utf8);
std::string fromWireName(std::string_view wire, bool utf8);

// True when the text may go into one command line: no CR, LF or NUL.
bool isSingleLine(std::string_view text);

// "ftp://host:port/<path>" with every byte of the wire path escaped but "/"; an absolute path
// begins with "%2F" so that the client changes to the root first. `directory` ends the URL
// with "/", which makes it a listing or a change of folder instead of a file.
std::string ftpUrl(std::string_view host, int port, std::string_view wirePath, bool directory);

// Access types of the internet library.
namespace ftpaccess {
inline constexpr int kPreconfig = 0;  // the system's proxy settings (here: the environment)
inline constexpr int kDirect = 1;
inline constexpr int kProxy = 3;
}  // namespace ftpaccess

struct FtpProxyRoute {
    enum class Kind { Direct, Environment, HttpTunnel, FtpProxy };
    Kind kind = Kind::Direct;
    // HttpTunnel: "http://host:port" of the proxy. FtpProxy: the proxy's host and port; the
    // login name becomes "user@server" (with ":port" when the server's port is not 21).
    std::string proxy;
    std::string host;
    int port = 21;
};

// The route for a connection to `server`:`port`. With access type 3 the proxy name is a list of
// entries separated by blanks or ";": "ftp=host[:port]" or "ftp://host[:port]" names an FTP
// proxy, "http=host[:port]", "http://host[:port]" or a bare "host[:port]" an HTTP proxy that
// the connection is tunnelled through; an FTP entry wins. A server matched by the bypass list
// goes direct: entries separated by blanks, ";" or ",", "*" as a wildcard, "<local>" for names
// without a dot.
FtpProxyRoute chooseFtpProxy(int accessType, std::string_view proxyName,
                             std::string_view bypassList, std::string_view server);

bool bypassesProxy(std::string_view server, std::string_view bypassList);

}  // namespace portiva
