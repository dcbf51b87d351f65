// The list syntax, addresses, header encoding and the header lookup of the mail client.
#include "runner/comm/mail_text.h"

#include <gtest/gtest.h>

#include "runner/comm/mail_class.h"

namespace portiva {
namespace {

// The expected lists pin the rules for separators, quoting and empty items; order is kept as well.
TEST(MailText, Lists) {
    using V = std::vector<std::string>;
    // Three items remain: the comma in "Meier, Hans" is inside quotes and does not split, and the
    // empty items after ";;" are dropped.
    EXPECT_EQ(splitAddressList(" a@x.de; b@x.de ,\"Meier, Hans\" <h@x.de>;;"),
              (V{"a@x.de", "b@x.de", "\"Meier, Hans\" <h@x.de>"}));
    // A comma is legal in a file name, so only ";" may split here.
    EXPECT_EQ(splitFileList("/tmp/a,b.pdf; /tmp/c.txt ;"), (V{"/tmp/a,b.pdf", "/tmp/c.txt"}));
    EXPECT_TRUE(splitAddressList("  ").empty());
}

TEST(MailText, Addresses) {
    struct Case {
        const char* item;
        const char* address;
        const char* bracketed;
    };
    // The last row has "<" without ">": this is not a bracket pair, so the item counts as a bare
    // address and gets a second "<" in front.
    const Case cases[] = {
        {"kasse@x.de", "kasse@x.de", "<kasse@x.de>"},
        {" <kasse@x.de> ", "kasse@x.de", "<kasse@x.de>"},
        {"Kasse 7 <kasse@x.de>", "kasse@x.de", "Kasse 7 <kasse@x.de>"},
        {"<halb@x.de", "<halb@x.de", "<<halb@x.de>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(addressOf(c.item), c.address) << c.item;
        EXPECT_EQ(bracketed(c.item), c.bracketed) << c.item;
    }
    EXPECT_EQ(encodeAddress("Kasse \"7\" <k@x.de>"), "\"Kasse \\\"7\\\"\" <k@x.de>");
    // The byte FC becomes C3 BC in UTF-8 before the base64 step; only the name is encoded, or the
    // address would be unreadable to a server.
    EXPECT_EQ(encodeAddress("M\xFCller <m@x.de>"), "=?utf-8?B?TcO8bGxlcg==?= <m@x.de>");
}

TEST(MailText, HeaderEncodingAndBreaks) {
    EXPECT_EQ(encodeHeaderText("Umsatz Kasse 7"), "Umsatz Kasse 7");
    // The literal is split because "e" is a hex digit and would otherwise be read as part of the
    // escape.
    EXPECT_EQ(encodeHeaderText("Gr\xFC\xDF"
                               "e"),
              "=?utf-8?B?R3LDvMOfZQ==?=");
    // long texts become several words, none longer than 75 characters, no character cut
    const std::string words = encodeHeaderText(std::string(40, '\xE4'));
    // 40 characters give 80 bytes of UTF-8 and 108 of base64, too much for one word, so a fold
    // must appear.
    EXPECT_NE(words.find("\r\n =?utf-8?B?"), std::string::npos);
    // Stepping by 3 skips CR, LF and the blank of the fold; after the last word p lies past the
    // end and the loop stops.
    for (std::size_t p = 0, e; p < words.size(); p = e + 3) {
        e = words.find("\r\n ", p);
        if (e == std::string::npos) e = words.size();
        EXPECT_LE(e - p, 75u);
    }
    EXPECT_TRUE(breaksHeader("Betreff\r\nBcc: alle@x.de"));
    EXPECT_TRUE(breaksHeader("a@x.de\n"));
    EXPECT_FALSE(breaksHeader("Betreff"));
    // A lone CR, a lone LF and the pair each give one CR LF; the pair must not be doubled.
    EXPECT_EQ(bodyText("a\rb\nc\r\nM\xFC"), "a\r\nb\r\nc\r\nM\xC3\xBC");
}

TEST(MailText, HeaderLine) {
    MailClass mail;
    const std::string block =
        "Received: from x\r\nX-Subject: falsch\r\nSubject:   Umsatz Kasse 7  \r\n"
        "From: a@x.de\r\n";
    // "X-Subject:" stands first in the block, so this fails if the name is matched in the middle
    // of a line.
    EXPECT_EQ(mail.Get_HeaderLine(block, "Subject:"), "Umsatz Kasse 7");
    EXPECT_EQ(mail.Get_HeaderLine(block, "subject:"), "Umsatz Kasse 7");
    EXPECT_EQ(mail.Get_HeaderLine("Subject: erste Zeile\r\n", "Subject:"), "erste Zeile");
    EXPECT_EQ(mail.Get_HeaderLine(block, "Cc:"), "");
    // A value with no CR after it gives an empty result, and so does the 300-character value below
    // although its line is ended.
    EXPECT_EQ(mail.Get_HeaderLine("\nSubject: ohne CR", "Subject:"), "");
    EXPECT_EQ(mail.Get_HeaderLine("\nSubject: " + std::string(300, 'x') + "\r\n", "Subject:"), "");
}

}  // namespace
}  // namespace portiva
