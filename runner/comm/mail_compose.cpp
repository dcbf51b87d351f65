/*
 * Turns an OutgoingMail into what libcurl needs to send it, in two independent steps.
 * prepareEnvelope checks the fields and files and writes the addresses and header lines;
 * composeMime builds the tree of body, images and attachments on the easy handle. The checks
 * belong first, because they give a precise error code where composeMime can only return null. In
 * the tree each level owns the parts attached to it, so a failure is cleaned up by freeing the
 * topmost piece not yet attached.
 */
#include "runner/comm/mail_compose.h"

#include <curl/curl.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <random>

#include "runner/comm/see_errors.h"
#include "runner/util/byte_text.h"
#include "xbase/base/codepage.h"

namespace portiva {
namespace {

// Control characters count as not ASCII here, so a file name with a tab or line break takes the
// percent-encoded form instead of standing raw between quotes.
bool isAscii(std::string_view s) {
    for (unsigned char c : s) {
        if (c > 127 || c < 32) return false;
    }
    return true;
}

// Works on bytes, not characters: a space becomes %20 and "ü", two bytes in UTF-8, becomes %C3%BC.
// The unsigned loop variable keeps c >> 4 within the 16 digits.
std::string percentEncoded(std::string_view utf8) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : utf8) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '.' || c == '-' || c == '_') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// True for well-formed UTF-8 with at least one character beyond ASCII.
bool isUtf8Beyond127(std::string_view s) {
    bool beyond = false;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length of the character: 0xC3 >> 5 is 6, so two bytes. A byte
        // that cannot start a character gives 0 and ends the check, as a lone Windows-1252 "ü"
        // (0xFC) does, which sends the name through the conversion.
        const std::size_t n = c < 0x80         ? 1
                              : (c >> 5) == 6  ? 2
                              : (c >> 4) == 14 ? 3
                              : (c >> 3) == 30 ? 4
                                               : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t j = 1; j < n; ++j) {
            if ((static_cast<unsigned char>(s[i + j]) & 0xC0) != 0x80) return false;
        }
        beyond = beyond || n > 1;
        i += n;
    }
    return beyond;
}

// `disposition`; filename="..." (or filename*=utf-8''... beyond ASCII). File names are the
// file system's: UTF-8 when they are well-formed UTF-8, else Windows-1252.
std::string dispositionHeader(const char* disposition, const std::string& name) {
    std::string h = std::string("Content-Disposition: ") + disposition + "; ";
    // A double quote would end the quoted form early, so such a name is percent-encoded even when
    // it is ASCII: a"b.txt becomes a%22b.txt.
    if (isAscii(name) && name.find('"') == std::string::npos) {
        return h + "filename=\"" + name + "\"";
    }
    return h + "filename*=utf-8''" +
           percentEncoded(isUtf8Beyond127(name) ? name : xbase::cp1252ToUtf8(name));
}

std::string typeOf(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : upper(name.substr(dot + 1));
    if (ext == "PDF") return "application/pdf";
    if (ext == "TXT" || ext == "LOG") return "text/plain";
    if (ext == "CSV") return "text/csv";
    if (ext == "XML") return "application/xml";
    if (ext == "ZIP") return "application/zip";
    if (ext == "PNG") return "image/png";
    if (ext == "JPG" || ext == "JPEG") return "image/jpeg";
    if (ext == "GIF") return "image/gif";
    return "application/octet-stream";
}

const char* encoderOf(int bodyEncoding) {
    switch (bodyEncoding) {
        case 2:
            return "8bit";
        case 4:
            return "base64";
        default:
            return "quoted-printable";
    }
}

// curl_mime_data copies the bytes, so the local UTF-8 text may go out of scope. The transfer
// encoding is applied by libcurl when it reads the part.
bool addText(curl_mime* mime, const std::string& cp1252, const char* type, int encoding) {
    curl_mimepart* part = curl_mime_addpart(mime);
    const std::string utf8 = bodyText(cp1252);
    return part != nullptr && curl_mime_data(part, utf8.data(), utf8.size()) == CURLE_OK &&
           curl_mime_type(part, type) == CURLE_OK &&
           curl_mime_encoder(part, encoderOf(encoding)) == CURLE_OK;
}

bool addFile(curl_mime* mime, const std::string& path, const char* disposition, bool withId) {
    curl_mimepart* part = curl_mime_addpart(mime);
    const std::string name = fileNameOf(path);
    curl_slist* headers = curl_slist_append(nullptr, dispositionHeader(disposition, name).c_str());
    if (withId) headers = curl_slist_append(headers, ("Content-ID: <" + name + ">").c_str());
    // curl_mime_filedata also gives the part a file name; the null passed to curl_mime_filename
    // clears it and leaves naming to the Content-Disposition line built above. The final 1 hands
    // the header list to the part, which then frees it with the tree.
    return part != nullptr && curl_mime_filedata(part, path.c_str()) == CURLE_OK &&
           curl_mime_filename(part, nullptr) == CURLE_OK &&
           curl_mime_type(part, typeOf(name).c_str()) == CURLE_OK &&
           curl_mime_encoder(part, "base64") == CURLE_OK &&
           curl_mime_headers(part, headers, 1) == CURLE_OK;
}

// Takes over the child in every case: attached, it is freed with the parent; refused, it is freed
// here. Callers must therefore not free the child after a false result, only the parent if they
// own it.
bool addSubparts(curl_mime* parent, curl_mime* child, const char* type) {
    curl_mimepart* part = curl_mime_addpart(parent);
    if (part == nullptr || curl_mime_subparts(part, child) != CURLE_OK) {
        curl_mime_free(child);
        return false;
    }
    return curl_mime_type(part, type) == CURLE_OK;
}

bool addHtmlBody(void* easy, curl_mime* root, const OutgoingMail& mail) {
    curl_mime* alternative = curl_mime_init(static_cast<CURL*>(easy));
    // The plain text has to come before the HTML, because readers of multipart/alternative prefer
    // the last form they can show. A blank alternative text is left out instead of sent as an
    // empty part.
    if (!trim(mail.altText).empty() &&
        !addText(alternative, mail.altText, "text/plain; charset=utf-8", mail.bodyEncoding)) {
        curl_mime_free(alternative);
        return false;
    }
    if (!addText(alternative, mail.text, "text/html; charset=utf-8", mail.bodyEncoding)) {
        curl_mime_free(alternative);
        return false;
    }
    const std::vector<std::string> images = splitFileList(mail.images);
    if (images.empty()) return addSubparts(root, alternative, "multipart/alternative");
    curl_mime* related = curl_mime_init(static_cast<CURL*>(easy));
    if (!addSubparts(related, alternative, "multipart/alternative")) {
        curl_mime_free(related);
        return false;
    }
    for (const std::string& image : images) {
        if (!addFile(related, image, "inline", true)) {
            // By now related owns alternative, so this one call frees both.
            curl_mime_free(related);
            return false;
        }
    }
    return addSubparts(root, related, "multipart/related");
}

std::string dateHeader() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    // %z writes the offset of local time, such as +0100. The day and month names follow the
    // process locale and are the English ones mail requires in the "C" locale.
    std::strftime(text, sizeof text, "Date: %a, %d %b %Y %H:%M:%S %z", &local);
    return text;
}

// Expects the bare address from the envelope; an address in angle brackets would carry its ">"
// into the domain. Clock ticks and a random number together keep two messages of the same moment
// apart.
std::string messageId(const std::string& from) {
    std::random_device rd;
    const std::size_t at = from.find('@');
    const std::string domain = at == std::string::npos ? "localhost" : from.substr(at + 1);
    return "Message-ID: <" +
           std::to_string(std::chrono::system_clock::now().time_since_epoch().count()) + "." +
           std::to_string(rd()) + "@" + domain + ">";
}

bool readable(const std::string& path) {
    return ::access(path.c_str(), R_OK) == 0;
}

// Stops at the first item without "@", leaving the earlier ones in the vector. An empty list adds
// nothing and is no error, so the caller checks the total.
int collectAddresses(const std::string& list, std::vector<std::string>& into) {
    for (const std::string& item : splitAddressList(list)) {
        const std::string a = addressOf(item);
        if (a.find('@') == std::string::npos) return see::kNoAddress;
        into.push_back(a);
    }
    return 0;
}

std::string joinedAddresses(const std::string& list) {
    std::string out;
    for (const std::string& item : splitAddressList(list)) {
        // Puts one address on each line. The space after the line break marks a continuation, so
        // the lines still form a single header field.
        out += (out.empty() ? "" : ",\r\n ") + encodeAddress(item);
    }
    return out;
}

}  // namespace

// The envelope is usable only after a result of 0: a line break in a field leaves it untouched,
// and a later error leaves it partly filled. The two body texts are not tested for line breaks,
// since they never become header lines.
int prepareEnvelope(const OutgoingMail& mail, Envelope& envelope) {
    for (const std::string* field : {&mail.from, &mail.reply, &mail.to, &mail.cc, &mail.bcc,
                                     &mail.subject, &mail.images, &mail.attachments}) {
        if (breaksHeader(*field)) return see::kHeaderInjection;
    }
    envelope = {};
    envelope.from = addressOf(mail.from);
    if (envelope.from.find('@') == std::string::npos) return see::kNoAddress;
    for (const std::string* list : {&mail.to, &mail.cc, &mail.bcc}) {
        if (const int e = collectAddresses(*list, envelope.recipients); e != 0) return e;
    }
    if (envelope.recipients.empty()) return see::kNoAddress;
    for (const std::string& f : splitFileList(mail.attachments)) {
        if (!readable(f)) return see::kAttachment;
    }
    // Images count only for an HTML mail, because composeMime ignores them for a plain one.
    for (const std::string& f : splitFileList(mail.html ? mail.images : std::string())) {
        if (!readable(f)) return see::kAttachment;
    }
    envelope.headers.push_back("From: " + encodeAddress(mail.from));
    // Only the bare addresses are compared, so a reply item that differs from the sender just in
    // its display name adds no header line.
    if (!trim(mail.reply).empty() && addressOf(mail.reply) != envelope.from) {
        envelope.headers.push_back("Reply-To: " + encodeAddress(mail.reply));
    }
    envelope.headers.push_back("To: " + joinedAddresses(mail.to));
    if (!splitAddressList(mail.cc).empty()) {
        envelope.headers.push_back("Cc: " + joinedAddresses(mail.cc));
    }
    envelope.headers.push_back("Subject: " + encodeHeaderText(mail.subject));
    envelope.headers.push_back(dateHeader());
    envelope.headers.push_back(messageId(envelope.from));
    return 0;
}

curl_mime* composeMime(void* easy, const OutgoingMail& mail) {
    curl_mime* root = curl_mime_init(static_cast<CURL*>(easy));
    bool ok = mail.html ? addHtmlBody(easy, root, mail)
                        : addText(root, mail.text, "text/plain; charset=utf-8", mail.bodyEncoding);
    for (const std::string& f : splitFileList(mail.attachments)) {
        // After the first failure the && skips the remaining files. The caller owns the returned
        // tree and frees it with curl_mime_free once the transfer is done.
        ok = ok && addFile(root, f, "attachment", false);
    }
    if (!ok) {
        curl_mime_free(root);
        return nullptr;
    }
    return root;
}

}  // namespace portiva
