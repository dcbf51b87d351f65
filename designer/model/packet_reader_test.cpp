// The template files' XML reader against Qt's general XML reader as the independent judge:
// the same documents are accepted and refused, and accepted ones give the same elements and
// attribute values.
#include "designer/model/packet_reader.h"

#include <gtest/gtest.h>

#include <QXmlStreamReader>

namespace plenvo {
namespace {

// "name(attr=value,...)" per start element, "/name" per end element, "!" after an error.
QString walkOurs(const QString& text) {
    PacketReader r(text);
    QString out;
    for (auto t = r.next(); t != PacketReader::Token::EndDocument; t = r.next()) {
        if (t == PacketReader::Token::Error) return out + "!";
        if (t == PacketReader::Token::EndElement) {
            out += "/" + r.name().toString() + " ";
            continue;
        }
        out += r.name().toString() + "(";
        for (const auto& a : r.attributes())
            out += a.name.toString() + "=" + a.value + ",";
        out += ") ";
    }
    return out;
}

QString walkQt(const QString& text) {
    QXmlStreamReader r(text);
    QString out;
    while (!r.atEnd()) {
        const auto t = r.readNext();
        if (t == QXmlStreamReader::EndElement) out += "/" + r.name().toString() + " ";
        if (t != QXmlStreamReader::StartElement) continue;
        out += r.name().toString() + "(";
        for (const auto& a : r.attributes())
            out += a.name().toString() + "=" + a.value().toString() + ",";
        out += ") ";
    }
    return r.hasError() ? out + "!" : out;
}

TEST(PacketReader, AcceptsAndRefusesWhatAnXmlReaderDoes) {
    const char* cases[] = {
        // accepted
        R"(<A/>)",
        R"(<?xml version="1.0"?><!-- a > b --><A x='1' y = "2"><B/><?pi stuff?></A>)",
        "<A t=\"a\tb\r\nc\nd\"/>",
        R"(<A t="&lt;&gt;&amp;&quot;&apos;&#228;&#x20AC;&#128512;&#13;&#10;"/>)",
        R"(<!DOCTYPE A [<!ELEMENT A ANY>]><A>text &amp; more<![CDATA[<not a tag>]]></A>)",
        "<DATAPACKET>\n <ROW  a=\"\" b='\"'\n/>\n</DATAPACKET>\n<!-- end -->\n",
        // refused
        R"(<A>)",
        R"(<A></B>)",
        R"(<A x="1"/><B/>)",
        R"(text<A/>)",
        R"(<A/>text)",
        R"(<A x="<"/>)",
        R"(<A x=1/>)",
        R"(<A x="1"y="2"/>)",
        R"(<A x="&#1;"/>)",
        R"(<A x="&#xD800;"/>)",
        R"(<A x="&#x110000;"/>)",
        R"(<A x="&nbsp;"/>)",
        R"(<A x="&amp"/>)",
        R"(<A>&bogus;</A>)",
        R"(<A><!-- open</A>)",
        R"(<A x="1)",
        "<A>\x01</A>",
        R"(<1A/>)",
        R"()",
        R"(   )",
    };
    for (const char* c : cases) {
        const QString text = QString::fromUtf8(c);
        EXPECT_EQ(walkOurs(text), walkQt(text)) << c;
    }
}

// A general reader compares every attribute with every other; this one takes a repeated
// attribute twice, so an element with very many attributes is read in one pass.
TEST(PacketReader, GivesRepeatedAttributesInOrder) {
    QString text = "<ROW";
    for (int i = 0; i < 50000; ++i)
        text += QStringLiteral(" a%1=\"%2\"").arg(i % 3).arg(i);
    text += "/>";
    PacketReader r(text);
    ASSERT_EQ(r.next(), PacketReader::Token::StartElement);
    ASSERT_EQ(r.attributes().size(), 50000);
    EXPECT_EQ(r.attributes()[4].name, u"a1");
    EXPECT_EQ(r.attributes()[4].value, "4");
    EXPECT_EQ(r.next(), PacketReader::Token::EndElement);
    EXPECT_EQ(r.next(), PacketReader::Token::EndDocument);
}

TEST(PacketReader, NamesTheLineOfAnError) {
    PacketReader r(QStringLiteral("<A>\n<B>\n</C>\n</A>"));
    while (r.next() != PacketReader::Token::Error) {
    }
    EXPECT_EQ(r.lineNumber(), 3);
    EXPECT_FALSE(r.errorString().isEmpty());
}

}  // namespace
}  // namespace plenvo
