// Our mail library: the calls, numbered channels, parameters and negative error codes of the
// outside mail library that the transfer modules were written against, on libcurl's SMTP,
// POP3 and IMAP (mail_channel.h has the parameters, see_errors.h the codes, mail_compose.h
// and mail_text.h the message shape and the list syntax).
//
// One object is one attached library; it owns its channels (0 .. n-1 after `seeAttach(n)`).
// Text arguments and results are bytes in Windows-1252. Where the outside library wrote into
// a caller's buffer, these take a string and its size and return the bytes given. Calls that
// this library does not offer return `see::kNotSupported`: seeAbort, seeAttachmentParams,
// seeDecodeUU, seeDriver (0: nothing to drive), seeExtractLine, seeExtractText,
// seeForwardEmail, seeImapCopyMBmail, seeImapFlags, seeImapMsgNumber, seeImapSearch,
// seeImapSource, seeKillProgram, seePop3Source, seeQuoteBuffer, seeReadQuoted,
// seeSetProxySSL, seeSmtpTarget, seeStartProgram, seeStatistics, seeTestFileSet,
// seeVerifyUser. Used from one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runner/comm/mail_channel.h"

namespace portiva {

class SeeLibrary {
  public:
    SeeLibrary();
    ~SeeLibrary();
    SeeLibrary(const SeeLibrary&) = delete;
    SeeLibrary& operator=(const SeeLibrary&) = delete;

    // The number of channels (1 to 128), or an error; the key code is not checked.
    int seeAttach(int channels, long keyCode);
    int seeRelease();
    int seeClose(int chan);
    int seeIntegerParam(int chan, int parameter, long value);
    int seeStringParam(int chan, int parameter, const std::string& value);
    // The text of the code, at most `size` bytes; its length.
    int seeErrorText(int chan, int code, std::string& buffer, int size);
    int seeSetErrorText(int code, const std::string& text);

    int seeSmtpConnect(int chan, const std::string& server, const std::string& from,
                       const std::string& reply);
    int seeSmtpConnectSSL(int chan, const std::string& server, const std::string& from,
                          const std::string& reply);
    int seePop3Connect(int chan, const std::string& server, const std::string& user,
                       const std::string& password);
    int seePop3ConnectSSL(int chan, const std::string& server, const std::string& user,
                          const std::string& password);
    int seeImapConnect(int chan, const std::string& server, const std::string& user,
                       const std::string& password);
    int seeImapConnectSSL(int chan, const std::string& server, const std::string& user,
                          const std::string& password);
    // 1 connected, 0 not.
    int seeIsConnected(int chan);

    int seeSendEmail(int chan, const std::string& to, const std::string& cc, const std::string& bcc,
                     const std::string& subject, const std::string& message,
                     const std::string& attachments);
    int seeSendHTML(int chan, const std::string& to, const std::string& cc, const std::string& bcc,
                    const std::string& subject, const std::string& html, const std::string& images,
                    const std::string& altText, const std::string& attachments);

    int seeGetEmailCount(int chan);
    int seeGetEmailSize(int chan, int message);
    int seeGetEmailUID(int chan, int message, std::string& buffer, int size);
    int seeGetEmailLines(int chan, int message, int lines, std::string& buffer, int size);
    int seeGetHeader(int chan, int message, std::string& buffer, int size);
    // Saves the message as `file` in `mailFolder` (nothing when `file` is empty) and its
    // attachments in `attachFolder` (none when empty).
    int seeGetEmailFile(int chan, int message, const std::string& file,
                        const std::string& mailFolder, const std::string& attachFolder);
    int seeDeleteEmail(int chan, int message);
    // Sends one command line on the connection; the reply is query 1 of `seeDebug`.
    int seeCommand(int chan, const std::string& line);
    // Queries: 1 the last reply of `seeCommand`, 29 the attachment names of the last message
    // saved (list syntax).
    int seeDebug(int chan, int index, std::string& buffer, int size);

    int seeImapSelectMB(int chan, const std::string& mailbox);
    int seeImapListMB(int chan, std::string& buffer, int size);
    int seeImapCreateMB(int chan, const std::string& mailbox);
    int seeImapDeleteMB(int chan, const std::string& mailbox);
    int seeImapRenameMB(int chan, const std::string& from, const std::string& to);

    // Helpers without a channel.
    int seeEncodeBuffer(const std::string& bytes, std::string& base64);
    int seeDecodeBuffer(const std::string& base64, std::string& bytes);
    int seeEncodeUTF8(const std::string& cp1252, std::string& utf8);
    int seeDecodeUTF8(const std::string& utf8, std::string& cp1252);
    int seeByteToShort(const std::string& bytes, std::vector<std::uint16_t>& out);
    int seeShortToByte(const std::vector<std::uint16_t>& in, std::string& bytes);
    int seeSleep(int milliseconds);
    int seeGetTicks();
    // 0 when the text is an address item with one "@" and no blank in the address.
    int seeVerifyFormat(const std::string& address);

    // Calls the library does not offer (see above).
    int notSupported() const;
    int seeAbort(int) { return notSupported(); }
    int seeAttachmentParams(int, const std::string&) { return notSupported(); }
    int seeDecodeUU(const std::string&, std::string&) { return notSupported(); }
    int seeDriver(int) { return 0; }
    int seeExtractLine(const std::string&, int, std::string&) { return notSupported(); }
    int seeExtractText(const std::string&, const std::string&, std::string&) {
        return notSupported();
    }
    int seeForwardEmail(int, int, const std::string&) { return notSupported(); }
    int seeImapCopyMBmail(int, int, const std::string&) { return notSupported(); }
    int seeImapFlags(int, int, const std::string&) { return notSupported(); }
    int seeImapMsgNumber(int, std::string&) { return notSupported(); }
    int seeImapSearch(int, const std::string&, std::string&) { return notSupported(); }
    int seeImapSource(int, const std::string&) { return notSupported(); }
    int seeKillProgram(int) { return notSupported(); }
    int seePop3Source(int, const std::string&) { return notSupported(); }
    int seeQuoteBuffer(const std::string&, std::string&) { return notSupported(); }
    int seeReadQuoted(const std::string&, std::string&) { return notSupported(); }
    int seeSetProxySSL(int, int) { return notSupported(); }
    int seeSmtpTarget(int, const std::string&) { return notSupported(); }
    int seeStartProgram(const std::string&) { return notSupported(); }
    int seeStatistics(int, int) { return notSupported(); }
    int seeTestFileSet(int) { return notSupported(); }
    int seeVerifyUser(int, const std::string&) { return notSupported(); }

    // The channel, or nothing (for tests and the tools).
    MailChannel* channel(int chan);

  private:
    std::vector<std::unique_ptr<MailChannel>> channels_;
    std::vector<std::string> lastReply_;
    std::vector<std::pair<int, std::string>> ownTexts_;
    bool attached_ = false;
};

}  // namespace portiva
