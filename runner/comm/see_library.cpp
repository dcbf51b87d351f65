/*
 * Maps calls with a channel number onto MailChannel objects and hands their result codes back
 * unchanged. seeAttach must come first, as it creates the channels; then a channel is connected,
 * used for sending or reading, and closed, and seeRelease drops them all. Methods working on a
 * channel mostly look it up first with SEE_CHANNEL, which returns an error code if there is none.
 * Text results pass through copyOut, which limits them to the caller's size. The reply of
 * seeCommand is kept per channel for seeDebug, while the conversion helpers at the end need no
 * attached library.
 */
#include "runner/comm/see_library.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "runner/comm/mail_text.h"
#include "runner/comm/see_errors.h"
#include "runner/util/byte_text.h"
#include "xbase/base/codepage.h"

namespace portiva {
namespace {

// Returns the number of bytes given, not the full length: "abcdef" with size 4 gives "abcd" and 4.
// A result equal to `size` may therefore be cut. A negative size counts as 0 and empties the
// buffer.
int copyOut(const std::string& text, std::string& buffer, int size) {
    buffer = text.substr(0, static_cast<std::size_t>(std::max(0, size)));
    return static_cast<int>(buffer.size());
}

// The position of a character is its 6-bit value; encoding indexes the table and decoding searches
// it, so the order must stay.
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

SeeLibrary::SeeLibrary() = default;
SeeLibrary::~SeeLibrary() {
    seeRelease();
}

// The pointer stays owned by channels_ and is invalid after seeRelease or another seeAttach.
MailChannel* SeeLibrary::channel(int chan) {
    if (!attached_ || chan < 0 || chan >= static_cast<int>(channels_.size())) return nullptr;
    return channels_[static_cast<std::size_t>(chan)].get();
}

int SeeLibrary::notSupported() const {
    return attached_ ? see::kNotSupported : see::kNotAttached;
}

int SeeLibrary::seeAttach(int channels, long) {
    // Checked before anything is cleared, so a bad count leaves the present channels and their
    // connections alone.
    if (channels < 1 || channels > 128) return see::kBadParameter;
    channels_.clear();
    for (int i = 0; i < channels; ++i)
        channels_.push_back(std::make_unique<MailChannel>());
    // Kept at the same length as channels_, so a channel number that passed the lookup is also a
    // valid index here.
    lastReply_.assign(static_cast<std::size_t>(channels), {});
    attached_ = true;
    return channels;
}

// Own error texts are not cleared and still apply after the next seeAttach. Calling it twice does
// no harm.
int SeeLibrary::seeRelease() {
    channels_.clear();  // closes every connection
    attached_ = false;
    return 0;
}

// Declares `c` in the calling method and may return from it, so it fits only methods returning
// int, once per scope. A null channel has two causes, and attached_ tells them apart.
#define SEE_CHANNEL(chan)           \
    MailChannel* c = channel(chan); \
    if (c == nullptr) return attached_ ? see::kBadChannel : see::kNotAttached

int SeeLibrary::seeClose(int chan) {
    SEE_CHANNEL(chan);
    c->close();
    return 0;
}

int SeeLibrary::seeIntegerParam(int chan, int parameter, long value) {
    SEE_CHANNEL(chan);
    return c->setInteger(parameter, value);
}

int SeeLibrary::seeStringParam(int chan, int parameter, const std::string& value) {
    SEE_CHANNEL(chan);
    return c->setString(parameter, value);
}

// The channel number is ignored, so a text can be had even when seeAttach failed. Own texts go
// before the built-in ones.
int SeeLibrary::seeErrorText(int, int code, std::string& buffer, int size) {
    for (const auto& [own, text] : ownTexts_) {
        if (own == code) return copyOut(text, buffer, size);
    }
    return copyOut(see::errorText(code), buffer, size);
}

int SeeLibrary::seeSetErrorText(int code, const std::string& text) {
    // Only negative codes are errors; 0 or more means success and takes no text.
    if (code >= 0 || breaksHeader(text)) return see::kBadParameter;
    ownTexts_.emplace_back(code, text);
    return 0;
}

int SeeLibrary::seeSmtpConnect(int chan, const std::string& server, const std::string& from,
                               const std::string& reply) {
    SEE_CHANNEL(chan);
    // The last argument is the only difference between a plain call and its SSL twin, here and in
    // the POP3 and IMAP pairs.
    return c->smtpConnect(server, from, reply, false);
}

int SeeLibrary::seeSmtpConnectSSL(int chan, const std::string& server, const std::string& from,
                                  const std::string& reply) {
    SEE_CHANNEL(chan);
    return c->smtpConnect(server, from, reply, true);
}

int SeeLibrary::seePop3Connect(int chan, const std::string& server, const std::string& user,
                               const std::string& password) {
    SEE_CHANNEL(chan);
    return c->pop3Connect(server, user, password, false);
}

int SeeLibrary::seePop3ConnectSSL(int chan, const std::string& server, const std::string& user,
                                  const std::string& password) {
    SEE_CHANNEL(chan);
    return c->pop3Connect(server, user, password, true);
}

int SeeLibrary::seeImapConnect(int chan, const std::string& server, const std::string& user,
                               const std::string& password) {
    SEE_CHANNEL(chan);
    return c->imapConnect(server, user, password, false);
}

int SeeLibrary::seeImapConnectSSL(int chan, const std::string& server, const std::string& user,
                                  const std::string& password) {
    SEE_CHANNEL(chan);
    return c->imapConnect(server, user, password, true);
}

// Does without SEE_CHANNEL on purpose of its result: a bad channel or a released library gives 0,
// never a negative code that would count as true in a condition.
int SeeLibrary::seeIsConnected(int chan) {
    MailChannel* c = channel(chan);
    return c != nullptr && c->connected() ? 1 : 0;
}

int SeeLibrary::seeSendEmail(int chan, const std::string& to, const std::string& cc,
                             const std::string& bcc, const std::string& subject,
                             const std::string& message, const std::string& attachments) {
    SEE_CHANNEL(chan);
    OutgoingMail m;
    m.to = to;
    m.cc = cc;
    m.bcc = bcc;
    m.subject = subject;
    m.text = message;
    m.attachments = attachments;
    return c->send(std::move(m));
}

int SeeLibrary::seeSendHTML(int chan, const std::string& to, const std::string& cc,
                            const std::string& bcc, const std::string& subject,
                            const std::string& html, const std::string& images,
                            const std::string& altText, const std::string& attachments) {
    SEE_CHANNEL(chan);
    OutgoingMail m;
    m.to = to;
    m.cc = cc;
    m.bcc = bcc;
    m.subject = subject;
    // The HTML travels in the same field as plain text would; the flag below marks which it is.
    m.text = html;
    m.html = true;
    m.images = images;
    m.altText = altText;
    m.attachments = attachments;
    return c->send(std::move(m));
}

int SeeLibrary::seeGetEmailCount(int chan) {
    SEE_CHANNEL(chan);
    return c->messageCount();
}

int SeeLibrary::seeGetEmailSize(int chan, int message) {
    SEE_CHANNEL(chan);
    std::string raw;
    // The limit of 1 << 30 lines stands for the whole message. The size is counted from the text
    // fetched, so asking for it is not a cheap query on a large message.
    if (const int e = c->lines(message, 1 << 30, raw); e != 0) return e;
    return static_cast<int>(raw.size());
}

int SeeLibrary::seeGetEmailUID(int chan, int message, std::string& buffer, int size) {
    SEE_CHANNEL(chan);
    std::string reply;
    if (const int e = c->command("UIDL " + std::to_string(message), reply); e != 0) return e;
    // Keeps the first line of the reply only; without a CR, find gives npos and substr takes the
    // whole reply.
    return copyOut(trim(reply.substr(0, reply.find('\r'))), buffer, size);
}

int SeeLibrary::seeGetEmailLines(int chan, int message, int lines, std::string& buffer, int size) {
    SEE_CHANNEL(chan);
    std::string raw;
    if (const int e = c->lines(message, lines, raw); e != 0) return e;
    return copyOut(raw, buffer, size);
}

int SeeLibrary::seeGetHeader(int chan, int message, std::string& buffer, int size) {
    SEE_CHANNEL(chan);
    std::string raw;
    if (const int e = c->headers(message, raw); e != 0) return e;
    return copyOut(raw, buffer, size);
}

int SeeLibrary::seeGetEmailFile(int chan, int message, const std::string& file,
                                const std::string& mailFolder, const std::string& attachFolder) {
    SEE_CHANNEL(chan);
    return c->messageToFile(message, file, mailFolder, attachFolder);
}

int SeeLibrary::seeDeleteEmail(int chan, int message) {
    SEE_CHANNEL(chan);
    return c->deleteMessage(message);
}

int SeeLibrary::seeCommand(int chan, const std::string& line) {
    SEE_CHANNEL(chan);
    // Written straight into the channel's slot, which query 1 of seeDebug reads. Other methods use
    // a local reply and so leave this one untouched.
    return c->command(line, lastReply_[static_cast<std::size_t>(chan)]);
}

int SeeLibrary::seeDebug(int chan, int index, std::string& buffer, int size) {
    SEE_CHANNEL(chan);
    if (index == 1) return copyOut(lastReply_[static_cast<std::size_t>(chan)], buffer, size);
    if (index == 29) return copyOut(c->attachmentNames(), buffer, size);
    return see::kBadParameter;
}

int SeeLibrary::seeImapSelectMB(int chan, const std::string& mailbox) {
    SEE_CHANNEL(chan);
    // Selecting sets a parameter of the channel instead of sending a command line as the other
    // mailbox calls do.
    return c->setString(seeparam::kMailbox, mailbox);
}

int SeeLibrary::seeImapListMB(int chan, std::string& buffer, int size) {
    SEE_CHANNEL(chan);
    std::string reply;
    if (const int e = c->command("LIST \"\" *", reply); e != 0) return e;
    // The reply is passed on unparsed, and a long listing is cut at `size`, possibly within a
    // line.
    return copyOut(reply, buffer, size);
}

int SeeLibrary::seeImapCreateMB(int chan, const std::string& mailbox) {
    // Needed only as a target for the command; the caller gets the code alone, as in the two
    // methods below.
    std::string reply;
    SEE_CHANNEL(chan);
    return c->command("CREATE \"" + mailbox + "\"", reply);
}

int SeeLibrary::seeImapDeleteMB(int chan, const std::string& mailbox) {
    std::string reply;
    SEE_CHANNEL(chan);
    return c->command("DELETE \"" + mailbox + "\"", reply);
}

int SeeLibrary::seeImapRenameMB(int chan, const std::string& from, const std::string& to) {
    std::string reply;
    SEE_CHANNEL(chan);
    return c->command("RENAME \"" + from + "\" \"" + to + "\"", reply);
}

// Takes 3 bytes as 24 bits and writes them as four 6-bit characters. "Ma" has n = 2: three
// characters "TWE" carry data and the fourth is "=", giving "TWE=". The two arguments must be
// different strings, since the output is cleared first.
int SeeLibrary::seeEncodeBuffer(const std::string& bytes, std::string& base64) {
    base64.clear();
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t v = 0;
        for (std::size_t j = 0; j < 3; ++j) {
            v = (v << 8) | (j < n ? static_cast<unsigned char>(bytes[i + j]) : 0);
        }
        for (std::size_t j = 0; j < 4; ++j)
            base64 += j <= n ? kBase64[(v >> (18 - 6 * j)) & 63] : '=';
    }
    return static_cast<int>(base64.size());
}

// Collects 6 bits per character and writes a byte once 8 are there. "TWE=" gives "M" after 12 bits
// and "a" after 4 + 6; the 2 bits left over are dropped. On an unknown character the bytes decoded
// so far stay in `bytes`.
int SeeLibrary::seeDecodeBuffer(const std::string& base64, std::string& bytes) {
    bytes.clear();
    std::uint32_t v = 0;
    int bits = 0;
    for (char ch : base64) {
        // The range ends at 64, before the closing NUL of the table, so a NUL in the input is
        // refused.
        const char* p = std::find(kBase64, kBase64 + 64, ch);
        if (p == kBase64 + 64) {
            if (ch == '=' || ch == '\r' || ch == '\n' || ch == ' ') continue;
            return see::kBadParameter;
        }
        v = (v << 6) | static_cast<std::uint32_t>(p - kBase64);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>((v >> bits) & 0xFF);
        }
    }
    return static_cast<int>(bytes.size());
}

int SeeLibrary::seeEncodeUTF8(const std::string& cp1252, std::string& utf8) {
    utf8 = xbase::cp1252ToUtf8(cp1252);
    return static_cast<int>(utf8.size());
}

int SeeLibrary::seeDecodeUTF8(const std::string& utf8, std::string& cp1252) {
    cp1252 = xbase::utf8ToCp1252(utf8);
    return static_cast<int>(cp1252.size());
}

int SeeLibrary::seeByteToShort(const std::string& bytes, std::vector<std::uint16_t>& out) {
    out.assign(bytes.begin(), bytes.end());
    // Where char is signed, the byte E4 widens to FFE4; the mask brings it back to 00E4.
    for (std::uint16_t& v : out)
        v &= 0xFF;
    return static_cast<int>(out.size());
}

int SeeLibrary::seeShortToByte(const std::vector<std::uint16_t>& in, std::string& bytes) {
    bytes.clear();
    for (std::uint16_t v : in)
        bytes += static_cast<char>(v & 0xFF);
    return static_cast<int>(bytes.size());
}

int SeeLibrary::seeSleep(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0, milliseconds)));
    return 0;
}

int SeeLibrary::seeGetTicks() {
    using namespace std::chrono;
    // The mask keeps 31 bits, so the result is never negative but starts again at 0 after about
    // 24.8 days. Only differences mean something, as the steady clock has no fixed starting date.
    return static_cast<int>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() & 0x7FFFFFFF);
}

int SeeLibrary::seeVerifyFormat(const std::string& address) {
    const std::string a = addressOf(address);
    const std::size_t at = a.find('@');
    // Needs text on both sides of a single "@": "@x.de" fails at > 0 and "a@" fails at + 1 < size.
    // Line breaks are looked for in the whole item, so one in the display name is refused too.
    const bool ok = at != std::string::npos && at > 0 && at + 1 < a.size() &&
                    a.find('@', at + 1) == std::string::npos && a.find(' ') == std::string::npos &&
                    !breaksHeader(address);
    return ok ? 0 : see::kNoAddress;
}

}  // namespace portiva
