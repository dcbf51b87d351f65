/*
 * Takes received messages apart: headerBlock cuts the text by hand, while attachments and encoded
 * header words go through GMime. saveAttachments parses the message and lets GMime call visit for
 * the parts of the tree; visit names, records and writes the attachments through the shared
 * Collect. Write errors are gathered in one flag, so one bad file does not stop the others.
 */
#include "runner/comm/mail_parse.h"

#include <fcntl.h>
#include <gmime/gmime.h>

#include <filesystem>
#include <mutex>

#include "xbase/base/codepage.h"

namespace portiva {
namespace {

void initGmimeOnce() {
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

struct Collect {
    std::string folder;
    SavedAttachments* out;
};

void visit(GMimeObject*, GMimeObject* part, gpointer data) {
    auto* c = static_cast<Collect*>(data);
    // Multiparts hold no content of their own and are passed over; GMime calls visit separately
    // for the parts inside them.
    if (!GMIME_IS_PART(part)) return;
    GMimePart* leaf = GMIME_PART(part);
    const char* name = g_mime_part_get_filename(leaf);
    if (name == nullptr && !g_mime_part_is_attachment(leaf)) return;
    // The number is the position among the attachments found so far, so an unnamed part that comes
    // third becomes anhang3.bin.
    const std::string safe =
        safeFileName(name != nullptr ? xbase::utf8ToCp1252(name) : "", c->out->names.size() + 1);
    c->out->names.push_back(safe);
    if (c->folder.empty()) return;
    GMimeDataWrapper* content = g_mime_part_get_content(leaf);
    const std::string path = (std::filesystem::path(c->folder) / safe).string();
    GMimeStream* file =
        g_mime_stream_fs_open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644, nullptr);
    if (file == nullptr) {
        c->out->writeFailed = true;
        return;
    }
    // The wrapper undoes the transfer encoding while writing. The flush precedes the unref because
    // closing the file that way reports no error. The name is already in the list, even if writing
    // fails.
    if (content == nullptr || g_mime_data_wrapper_write_to_stream(content, file) < 0 ||
        g_mime_stream_flush(file) != 0) {
        c->out->writeFailed = true;
    }
    g_object_unref(file);
}

}  // namespace

std::string headerBlock(std::string_view message) {
    for (std::size_t p = message.find('\n'); p != std::string_view::npos;
         p = message.find('\n', p + 1)) {
        const std::string_view rest = message.substr(p + 1);
        if (rest.starts_with("\r\n") || rest.starts_with("\n")) {
            // Keeps the line end of the last header but not the empty line: "A: 1\r\n\r\nx" gives
            // the first six bytes.
            return std::string(message.substr(0, p + 1));
        }
    }
    return std::string(message);
}

std::string decodedHeaderText(std::string_view raw) {
    initGmimeOnce();
    const std::string text(raw);
    char* decoded = g_mime_utils_header_decode_text(nullptr, text.c_str());
    if (decoded == nullptr) return text;
    std::string out(decoded);
    g_free(decoded);
    return out;
}

std::string safeFileName(std::string_view name, std::size_t index) {
    std::string out;
    for (char c : name.substr(name.find_last_of("/\\") == std::string_view::npos
                                  ? 0
                                  : name.find_last_of("/\\") + 1)) {
        // As a signed char, an umlaut would be negative, fall below 32 and turn into "_".
        const unsigned char u = static_cast<unsigned char>(c);
        out += (u < 32 || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
                c == '|')
                   ? '_'
                   : c;
    }
    // Removing leading dots reduces ".." to nothing, which then gets the numbered name, and turns
    // ".profile" into "profile".
    while (!out.empty() && (out.front() == '.' || out.front() == ' '))
        out.erase(0, 1);
    if (out.empty()) out = "anhang" + std::to_string(index) + ".bin";
    return out;
}

std::optional<SavedAttachments> saveAttachments(std::string_view message,
                                                const std::string& folder) {
    initGmimeOnce();
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(
        reinterpret_cast<const char*>(message.data()), message.size());
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage* mail = g_mime_parser_construct_message(parser, nullptr);
    g_object_unref(parser);
    g_object_unref(stream);
    if (mail == nullptr) return std::nullopt;
    SavedAttachments saved;
    if (!folder.empty()) {
        std::error_code ec;
        // The error code is not examined here: if the folder cannot be made, opening a file in it
        // fails and visit sets writeFailed.
        std::filesystem::create_directories(folder, ec);
    }
    Collect c{folder, &saved};
    g_mime_message_foreach(mail, visit, &c);
    g_object_unref(mail);
    return saved;
}

}  // namespace portiva
