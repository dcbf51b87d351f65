// An outgoing message as libcurl's MIME structure, with its envelope and header lines.
//
// Shape: multipart/mixed holding the body and then the attachments. A plain body is one
// text/plain part; an HTML body is multipart/alternative (the alternative plain text first
// when given, then text/html), inside multipart/related with the embedded images when there
// are any (each image has the Content-ID of its file name, so the HTML refers to it as
// "cid:name.png"). Texts arrive in Windows-1252 and go as UTF-8 (charset=utf-8), in the
// transfer encoding that parameter 8 chose: 2 8bit, 3 quoted-printable, 4 base64, anything
// else quoted-printable. Attachments and images are Base64 with their file name
// (RFC 2231 for names beyond ASCII). Bcc recipients get the message but no header line.
#pragma once

#include <string>
#include <vector>

#include "runner/comm/mail_text.h"

typedef struct curl_mime curl_mime;

namespace portiva {

struct OutgoingMail {
    std::string from, reply;    // address items (see mail_text.h)
    std::string to, cc, bcc;    // address lists
    std::string subject, text;  // text: the plain body, or the HTML
    bool html = false;
    std::string images, altText;  // HTML only: image list, alternative plain text
    std::string attachments;      // file list
    int bodyEncoding = 0;         // parameter 8
};

struct Envelope {
    std::string from;  // the sender's address, for MAIL FROM
    std::vector<std::string> recipients;
    std::vector<std::string> headers;  // "Name: value" lines
};

// 0, or the library's error: CR/LF in a header field (`see::kHeaderInjection`), no recipient
// or an address without "@" (`see::kNoAddress`), a file that cannot be read
// (`see::kAttachment`).
int prepareEnvelope(const OutgoingMail& mail, Envelope& envelope);

// The MIME structure on the easy handle; nothing when libcurl refuses a part.
curl_mime* composeMime(void* easy, const OutgoingMail& mail);

}  // namespace portiva
