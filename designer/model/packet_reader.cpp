/*
 * Pulls element boundaries out of an XML text, one per call. next() checks the text up to the next
 * '<', skips other markup and hands tags to readTag() or readEndTag(), which keep the stack of
 * open names that end tags are matched against. The helpers share the cursor pos_ and move it past
 * what they accept. Names are views into the caller's text, not copies. The first failure stays in
 * error_ and ends reading; helpers that return false have set it, except readName(), which leaves
 * the message to its caller.
 */
#include "packet_reader.h"

namespace plenvo {
namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool isNameStart(QChar c) {
    return c.isLetter() || c == u'_' || c == u':';
}

bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u':' || c == u'-' || c == u'.' ||
           c == QChar(0xB7);
}

// Characters a document may hold (and a character reference may name).
bool allowedCode(char32_t c) {
    // The gap between 0xD7FF and 0xE000 is the surrogate range, so &#xD800; is refused.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool allowedChar(QChar c) {
    return c.unicode() >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r';
}

}  // namespace

PacketReader::Token PacketReader::fail(const QString& why) {
    // The first message is kept, since it names the cause and pos_ still belongs to it.
    if (error_.isEmpty()) error_ = why;
    return Token::Error;
}

bool PacketReader::refuse(const QString& why) {
    fail(why);
    return false;
}

int PacketReader::lineNumber() const {
    // Counts the line feeds before pos_ afresh on each call, so it suits reporting an error rather
    // than use for every element.
    return static_cast<int>(text_.left(pos_).count(u'\n')) + 1;
}

PacketReader::Token PacketReader::next() {
    // An error is final: further calls repeat it without moving on.
    if (!error_.isEmpty()) return Token::Error;
    attributes_.clear();
    // readTag() has already put the name of an empty element on the stack, so its end is delivered
    // from there without reading any text.
    if (pendingEnd_) {
        pendingEnd_ = false;
        name_ = open_.takeLast();
        return Token::EndElement;
    }
    for (;;) {
        qsizetype lt = text_.indexOf(u'<', pos_);
        // With no '<' left, the remainder is still checked as text, so <A/>text is refused.
        if (lt < 0) lt = text_.size();
        if (!checkText(pos_, lt)) return Token::Error;
        pos_ = lt;
        if (atEnd()) {
            if (!open_.isEmpty()) return fail(QStringLiteral("Das Dokument endet vorzeitig"));
            if (!rootSeen_) return fail(QStringLiteral("Das Dokument hat kein Element"));
            return Token::EndDocument;
        }
        const QChar after = at(pos_ + 1);
        if (after == u'/') return readEndTag();
        if (after == u'?' || after == u'!') {
            if (!skipMarkup()) return Token::Error;
            continue;
        }
        return readTag();
    }
}

void PacketReader::skipElement() {
    // The depth starts at 1 for the element whose start was just read. For an empty element the
    // pending end brings it to 0 at once.
    for (int depth = 1; depth > 0;) {
        const Token t = next();
        if (t == Token::StartElement) ++depth;
        if (t == Token::EndElement) --depth;
        if (t == Token::Error || t == Token::EndDocument) return;
    }
}

PacketReader::Token PacketReader::readTag() {
    ++pos_;
    QStringView name;
    if (!readName(name)) return fail(QStringLiteral("Ungültiger Elementname"));
    // An empty stack after the root was seen means a second root element, as in <A x="1"/><B/>.
    if (open_.isEmpty() && rootSeen_)
        return fail(QStringLiteral("Inhalt nach dem Ende des Dokuments"));
    for (;;) {
        // Remembers the position to tell whether a blank was skipped; without one, as in <A
        // x="1"y="2"/>, the next attribute is refused.
        const qsizetype before = pos_;
        skipBlanks();
        if (at(pos_) == u'>' || (at(pos_) == u'/' && at(pos_ + 1) == u'>')) {
            // "/>" makes next() deliver the end on its following call. The flag also decides
            // whether two characters are passed or one.
            pendingEnd_ = at(pos_) == u'/';
            pos_ += pendingEnd_ ? 2 : 1;
            open_.append(name);
            rootSeen_ = true;
            name_ = name;
            return Token::StartElement;
        }
        if (atEnd()) return fail(QStringLiteral("Das Dokument endet vorzeitig"));
        if (pos_ == before) return fail(QStringLiteral("Leerzeichen vor einem Attribut erwartet"));
        PacketAttribute a;
        if (!readName(a.name)) return fail(QStringLiteral("Ungültiger Attributname"));
        skipBlanks();
        if (at(pos_) != u'=') return fail(QStringLiteral("'=' nach dem Attributnamen erwartet"));
        ++pos_;
        skipBlanks();
        const QChar quote = at(pos_);
        if (quote != u'"' && quote != u'\'')
            return fail(QStringLiteral("Attributwert ohne Anführungszeichen"));
        ++pos_;
        // readValue() has already recorded its message, so no other is set here.
        if (!readValue(quote, a.value)) return Token::Error;
        attributes_.append(std::move(a));
    }
}

PacketReader::Token PacketReader::readEndTag() {
    pos_ += 2;
    QStringView name;
    if (!readName(name)) return fail(QStringLiteral("Ungültiger Elementname"));
    skipBlanks();
    if (at(pos_) != u'>') return fail(QStringLiteral("'>' erwartet"));
    ++pos_;
    // Names are compared by their characters, and the end must match the innermost open element:
    // <A></B> fails here.
    if (open_.isEmpty() || open_.last() != name)
        return fail(QStringLiteral("Endelement %1 passt nicht").arg(name));
    open_.removeLast();
    name_ = name;
    return Token::EndElement;
}

// Processing instructions, comments, CDATA sections and the document type declaration.
bool PacketReader::skipMarkup() {
    const QStringView rest = text_.mid(pos_);
    if (rest.startsWith(u"<?")) return skipPast(u"?>");
    if (rest.startsWith(u"<!--")) return skipPast(u"-->");
    if (rest.startsWith(u"<![CDATA[")) {
        // CDATA is character content, which may stand only inside the root element.
        if (open_.isEmpty()) return refuse(QStringLiteral("CDATA außerhalb eines Elements"));
        return skipPast(u"]]>");
    }
    // A document type declaration counts only before the root; a later one falls through to the
    // refusal at the end.
    if (rest.startsWith(u"<!DOCTYPE") && !rootSeen_) {
        int depth = 0;
        for (pos_ += 9; !atEnd(); ++pos_) {
            const QChar c = text_[pos_];
            if (c == u'"' || c == u'\'') {
                const qsizetype close = text_.indexOf(c, pos_ + 1);
                if (close < 0) break;
                // Jumps to the closing quote, so that a '>' or a bracket inside a quoted string
                // does not count.
                pos_ = close;
            } else if (c == u'[') {
                // In <!DOCTYPE A [<!ELEMENT A ANY>]> the first '>' is met at depth 1 and passed
                // over; the one after ']' ends the declaration.
                ++depth;
            } else if (c == u']') {
                --depth;
            } else if (c == u'>' && depth <= 0) {
                ++pos_;
                return true;
            }
        }
        return refuse(QStringLiteral("Das Dokument endet vorzeitig"));
    }
    return refuse(QStringLiteral("Ungültige Markierung"));
}

bool PacketReader::skipPast(QStringView end) {
    const qsizetype found = text_.indexOf(end, pos_ + 2);
    if (found < 0) {
        // Moves to the end so that lineNumber() gives the last line, where the closing mark was
        // found missing.
        pos_ = text_.size();
        return refuse(QStringLiteral("Das Dokument endet vorzeitig"));
    }
    pos_ = found + end.size();
    return true;
}

bool PacketReader::readName(QStringView& out) {
    const qsizetype start = pos_;
    // Past the end at() gives a null character, which starts no name, so no separate end check is
    // needed.
    if (!isNameStart(at(pos_))) return false;
    while (!atEnd() && isNameChar(text_[pos_]))
        ++pos_;
    out = text_.mid(start, pos_ - start);
    return true;
}

bool PacketReader::readValue(QChar quote, QString& out) {
    while (!atEnd()) {
        const QChar c = text_[pos_];
        // The other kind of quote is an ordinary character here, so b='"' gives a value of one
        // double quote.
        if (c == quote) {
            ++pos_;
            return true;
        }
        if (c == u'<') return refuse(QStringLiteral("'<' in einem Attributwert"));
        if (c == u'&') {
            // readReference() appends the character and moves pos_ itself. Its result bypasses the
            // blank replacement below, so &#10; stays a line feed while a literal one becomes a
            // blank.
            if (!readReference(out)) return false;
            continue;
        }
        if (!allowedChar(c)) return refuse(QStringLiteral("Ungültiges Zeichen"));
        // CR LF is one line end, and every line end or tab a blank.
        if (!(c == u'\r' && at(pos_ + 1) == u'\n')) out += isBlank(c) ? QChar(u' ') : c;
        ++pos_;
    }
    return refuse(QStringLiteral("Das Dokument endet vorzeitig"));
}

bool PacketReader::readReference(QString& out) {
    const qsizetype semi = text_.indexOf(u';', pos_);
    // The distance includes the '&', so at most 11 characters may stand before the ';'. The
    // highest code, &#x10FFFF;, needs 8.
    if (semi < 0 || semi - pos_ > 12) return refuse(QStringLiteral("Ungültiger Verweis"));
    const QStringView ref = text_.mid(pos_ + 1, semi - pos_ - 1);
    pos_ = semi + 1;
    if (ref.startsWith(u'#')) {
        const bool hex = ref.startsWith(u"#x");
        const QStringView digits = ref.mid(hex ? 2 : 1);
        // A sign is ruled out beforehand because toUInt() can accept a leading '+', which a
        // character reference may not have.
        bool ok = !digits.isEmpty() && digits[0] != u'-' && digits[0] != u'+';
        const uint code = ok ? digits.toUInt(&ok, hex ? 16 : 10) : 0;
        if (!ok || !allowedCode(code))
            return refuse(QStringLiteral("Ungültiger Zeichenverweis &%1;").arg(ref));
        const char32_t c = code;
        // A code above 0xFFFF becomes two QChars: &#128512; adds a surrogate pair.
        out += QString::fromUcs4(&c, 1);
        return true;
    }
    static const struct {
        const char16_t* name;
        char16_t c;
    } named[] = {{u"lt", u'<'}, {u"gt", u'>'}, {u"amp", u'&'}, {u"quot", u'"'}, {u"apos", u'\''}};
    for (const auto& n : named) {
        if (ref == QStringView(n.name)) {
            out += QChar(n.c);
            return true;
        }
    }
    return refuse(QStringLiteral("Unbekannte Entität &%1;").arg(ref));
}

bool PacketReader::checkText(qsizetype from, qsizetype to) {
    // Text is checked but not handed out; the scratch string just receives the references so that
    // readReference() can judge them.
    QString scratch;
    for (pos_ = from; pos_ < to;) {
        const QChar c = text_[pos_];
        // This comes before the reference check, so outside the root even a valid reference is
        // refused.
        if (open_.isEmpty() && !isBlank(c))
            return refuse(QStringLiteral("Text außerhalb des Wurzelelements"));
        if (c == u'&') {
            scratch.clear();
            if (!readReference(scratch)) return false;
            continue;
        }
        if (!allowedChar(c)) return refuse(QStringLiteral("Ungültiges Zeichen"));
        ++pos_;
    }
    return true;
}

void PacketReader::skipBlanks() {
    while (!atEnd() && isBlank(text_[pos_]))
        ++pos_;
}

}  // namespace plenvo
