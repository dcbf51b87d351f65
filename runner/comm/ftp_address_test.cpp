// Server names, URLs of remote paths and the proxy route chosen from the proxy settings.
#include "runner/comm/ftp_address.h"

#include <gtest/gtest.h>

namespace portiva {
namespace {

TEST(FtpAddress, ServerNames) {
    // This name needs each step: blanks, upper case, scheme and closing slash all have to go.
    EXPECT_EQ(normalizeFtpServer("  FTP://Zentrale.Example.COM/ "), "zentrale.example.com");
    EXPECT_EQ(normalizeFtpServer("ftp.example.com"), "ftp.example.com");
}

TEST(FtpAddress, UrlsEscapeEveryByteButTheSlash) {
    EXPECT_EQ(ftpUrl("h", 21, "/export/Umsatz 01.txt", false),
              "ftp://h:21/%2Fexport/Umsatz%2001.txt");
    // Characters such as ";", "#" and "?" have a meaning in URLs; unescaped, ";type=a" would pick
    // a transfer mode instead of naming a file.
    EXPECT_EQ(ftpUrl("h", 2121, "in/a;type=a#?%", false), "ftp://h:2121/in/a%3Btype%3Da%23%3F%25");
    // The root becomes "%2F" and then gets the folder slash, while the empty path below already
    // ends in one.
    EXPECT_EQ(ftpUrl("h", 21, "/", true), "ftp://h:21/%2F/");
    EXPECT_EQ(ftpUrl("h", 21, "", true), "ftp://h:21/");
    // Windows-1252 bytes as they are, or their UTF-8 form for a server that speaks it
    EXPECT_EQ(ftpUrl("h", 21, toWireName("M\xFC", false), false), "ftp://h:21/M%FC");
    // Byte 0xFC is U+00FC in Windows-1252, which UTF-8 writes as C3 BC.
    EXPECT_EQ(ftpUrl("h", 21, toWireName("M\xFC", true), false), "ftp://h:21/M%C3%BC");
    EXPECT_EQ(fromWireName("M\xC3\xBC", true), "M\xFC");
}

TEST(FtpAddress, SingleLines) {
    EXPECT_TRUE(isSingleLine("SITE CHMOD 644 a.txt"));
    EXPECT_FALSE(isSingleLine("a.txt\r\nDELE b.txt"));
    // The explicit length keeps the NUL in the text; without it the string would end after "a" and
    // count as a single line.
    EXPECT_FALSE(isSingleLine(std::string("a\0b", 3)));
}

TEST(FtpAddress, ProxyRoutes) {
    using K = FtpProxyRoute::Kind;
    struct Case {
        int type;
        const char* proxy;
        const char* bypass;
        const char* server;
        K kind;
        const char* host;
        int port;
    };
    // The rows pair each access type with proxy and bypass lists; in one of them the FTP entry
    // stands second and must still win over the HTTP entry.
    const Case cases[] = {
        {1, "proxy:8080", "", "ftp.example.com", K::Direct, "", 21},
        {0, "", "", "ftp.example.com", K::Environment, "", 21},
        {3, "proxy:8080", "", "ftp.example.com", K::HttpTunnel, "proxy", 8080},
        {3, "http=http://proxy", "", "ftp.example.com", K::HttpTunnel, "proxy", 80},
        {3, "http=proxy:3128 ftp=fproxy:2121", "", "ftp.example.com", K::FtpProxy, "fproxy", 2121},
        {3, "ftp://fproxy", "", "ftp.example.com", K::FtpProxy, "fproxy", 21},
        {3, "proxy:8080", "<local>", "kasse7", K::Direct, "", 21},
        {3, "proxy:8080", "<local>", "ftp.example.com", K::HttpTunnel, "proxy", 8080},
        {3, "proxy:8080", "*.intern;10.*", "FTP.Intern", K::Direct, "", 21},
        {3, "proxy:8080", "*.intern, 10.*", "10.1.2.3", K::Direct, "", 21},
        {3, "", "", "ftp.example.com", K::Direct, "", 21},
    };
    for (const Case& c : cases) {
        const FtpProxyRoute r = chooseFtpProxy(c.type, c.proxy, c.bypass, c.server);
        EXPECT_EQ(r.kind, c.kind) << c.proxy << " " << c.server;
        // Direct and environment routes carry no proxy address, so host and port are compared for
        // the two proxy kinds alone.
        if (r.kind == K::HttpTunnel || r.kind == K::FtpProxy) {
            EXPECT_EQ(r.host, c.host) << c.proxy;
            EXPECT_EQ(r.port, c.port) << c.proxy;
        }
    }
}

}  // namespace
}  // namespace portiva
