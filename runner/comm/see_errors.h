// The mail library's negative error codes and their texts.
//
// Every call of the library that fails returns one of these (0 or more is success). The texts
// are German in Windows-1252, for the user; `seeErrorText` gives them. They never hold a
// password.
#pragma once

#include <string>

namespace portiva::see {

inline constexpr int kNotAttached = -1;       // the library is not attached
inline constexpr int kBadChannel = -2;        // no such channel
inline constexpr int kNotConnected = -3;      // the channel has no connection
inline constexpr int kCannotConnect = -4;     // server not reachable or refused the connection
inline constexpr int kTlsFailed = -5;         // TLS not offered by the server or failed
inline constexpr int kCertificate = -6;       // the server's certificate is not trusted
inline constexpr int kLoginRefused = -7;      // user name or password refused
inline constexpr int kRecipientRefused = -8;  // the server refused a recipient
inline constexpr int kSenderRefused = -9;     // the server refused the sender
inline constexpr int kSendFailed = -10;       // the message was not accepted
inline constexpr int kAttachment = -11;       // an attachment or image cannot be read
inline constexpr int kHeaderInjection = -12;  // CR or LF in an address, subject or name
inline constexpr int kNoSuchMessage = -13;    // no message of that number
inline constexpr int kReadFailed = -14;       // the mailbox did not answer as expected
inline constexpr int kFileWrite = -15;        // a file cannot be written
inline constexpr int kTimeOut = -16;          // the server did not answer in time
inline constexpr int kBadParameter = -17;     // unknown parameter number or bad value
inline constexpr int kNoMailbox = -18;        // the IMAP mailbox does not exist
inline constexpr int kNotSupported = -19;     // the function is not offered by this library
inline constexpr int kNoAddress = -20;        // an address is missing or has no "@"

// The text of a code; "Unbekannter Fehler <code>" for others.
std::string errorText(int code);

}  // namespace portiva::see
