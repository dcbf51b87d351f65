// A streaming reader for the XML of template files: elements with their attributes, in
// document order, in time linear in the size of the text.
//
// It reads what the template files of any writer hold: the XML declaration and other
// processing instructions, comments, a document type declaration, CDATA sections, text and
// elements with attributes in single or double quotes. Attribute values are returned with
// their entity and character references replaced and their white space normalised (tab, CR
// and LF become blanks), as XML requires. The document must be well-formed: one root element,
// matching end tags, no '<' in an attribute value, no character reference to a character XML
// does not allow; anything else ends reading with an error and its line. Unlike a general
// reader it does not compare the attributes of an element with one another: a repeated
// attribute is returned twice and the caller decides which counts. Plain value, no shared state.
#pragma once

#include <QString>
#include <QStringView>
#include <QVector>

namespace plenvo {

struct PacketAttribute {
    QStringView name;  // into the text
    QString value;
};

class PacketReader {
  public:
    enum class Token { StartElement, EndElement, EndDocument, Error };

    // Reads `text`, which must outlive the reader.
    explicit PacketReader(QStringView text) : text_(text) {}

    // The next element boundary; an empty element gives a start and an end.
    Token next();
    // Skips to the end element that matches the start element just read.
    void skipElement();

    // The element name and (for a start element) its attributes, valid until the next call.
    QStringView name() const { return name_; }
    const QVector<PacketAttribute>& attributes() const { return attributes_; }

    QString errorString() const { return error_; }
    int lineNumber() const;

  private:
    Token fail(const QString& why);
    bool refuse(const QString& why);  // fail() for the helpers that answer true or false
    Token readTag();
    Token readEndTag();
    bool skipMarkup();
    bool skipPast(QStringView end);
    bool readName(QStringView& out);
    bool readValue(QChar quote, QString& out);
    bool readReference(QString& out);
    bool checkText(qsizetype from, qsizetype to);
    void skipBlanks();
    bool atEnd() const { return pos_ >= text_.size(); }
    QChar at(qsizetype i) const { return i < text_.size() ? text_[i] : QChar(); }

    QStringView text_;
    qsizetype pos_ = 0;
    QVector<QStringView> open_;
    bool rootSeen_ = false;
    bool pendingEnd_ = false;  // an empty element's end is still to come
    QStringView name_;
    QVector<PacketAttribute> attributes_;
    QString error_;
};

}  // namespace plenvo
