// What the report engine's tests share: sales tables made by the tests, layout objects placed
// on bands, EAN-13 pictures for barcode fields, and what the independent PDF readers
// (pdftotext, pdfinfo) find in a PDF.
#pragma once

#include <QImage>
#include <QPainter>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "runner/report/layout_model.h"
#include "xbase/session/session.h"
#include "xbase/table/field_list.h"

namespace portiva::report::testing {

// The output of a command.
inline std::string commandOutput(const std::string& command) {
    std::string out;
    // The deleter runs pclose on every return path, and unique_ptr skips it for a null pipe, so a
    // failed popen simply gives an empty string. The exit status is dropped: callers see a failed
    // command only by its missing output.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return out;
    char buffer[4096];
    // Appends exactly the n bytes read, so a short last block and embedded zero bytes come through
    // unchanged.
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
        out.append(buffer, n);
    return out;
}

// The -layout switch keeps text that stands side by side on the page side by side in the output,
// and the final dash sends the result to standard output, where commandOutput collects it.
inline std::string pdfText(const std::string& pdf) {
    return commandOutput("pdftotext -layout '" + pdf + "' -");
}

// Gives -1 when the output has no "Pages:" entry, for instance because pdfinfo could not read the
// PDF. The 6 skips the label itself, and stoi passes over the blanks before the number.
inline int pdfPages(const std::string& pdf) {
    const std::string info = commandOutput("pdfinfo '" + pdf + "'");
    const auto at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

// A word of the PDF with its page (1-based) and position in points from the top left.
struct Word {
    std::string text;
    int page = 0;
    double x = 0, y = 0;
};

// Reads the -bbox output line by line, counting page elements as they pass, so each word gets the
// number of the last page opened before it. This relies on pdftotext writing each word element on
// a line of its own. The text is taken as it stands in the HTML, so an ampersand remains an
// entity.
inline std::vector<Word> pdfWords(const std::string& pdf) {
    const std::string html = commandOutput("pdftotext -bbox '" + pdf + "' -");
    std::vector<Word> words;
    int page = 0;
    std::istringstream in(html);
    for (std::string line; std::getline(in, line);) {
        if (line.find("<page ") != std::string::npos) ++page;
        const auto w = line.find("<word ");
        if (w == std::string::npos) continue;
        // Searches from the word element onwards and skips the name plus the two characters of =",
        // after which stod stops at the closing quote: xMin="56.8" gives 56.8.
        auto attr = [&](const char* name) {
            const auto a = line.find(std::string(name) + "=\"", w);
            return std::stod(line.substr(a + std::string(name).size() + 2));
        };
        const auto gt = line.find('>', w);
        const auto end = line.find("</word>", gt);
        words.push_back({line.substr(gt + 1, end - gt - 1), page, attr("xMin"), attr("yMin")});
    }
    return words;
}

// Returns the first match in reading order of the vector, or null; page 0 searches all pages. The
// pointer refers into the vector, which must outlive it and stay unchanged.
inline const Word* findWord(const std::vector<Word>& words, const std::string& text, int page = 0) {
    for (const Word& w : words)
        if (w.text == text && (page == 0 || w.page == page)) return &w;
    return nullptr;
}

// filiale C(3), artikel C(20), preis N(8,2), notiz M, ean C(13); opened as current area.
inline xbase::WorkArea& makeSales(xbase::Session& s, const std::string& path,
                                  const std::vector<std::vector<xbase::Value>>& rows) {
    // Values in a row are matched to the fields by position, so a row may have at most five; a
    // shorter one names only its leading fields to append.
    xbase::Table::create(s.fileSystem(), path,
                         xbase::parseFieldList("filiale C(3), artikel C(20), preis N(8,2), "
                                               "notiz M, ean C(13)"),
                         {}, true);
    xbase::WorkArea& a = s.use(path, "umsatz", xbase::Access::Exclusive);
    const char* names[] = {"filiale", "artikel", "preis", "notiz", "ean"};
    for (const auto& row : rows) {
        std::vector<std::pair<std::string, xbase::Value>> values;
        for (std::size_t i = 0; i < row.size(); ++i)
            values.emplace_back(names[i], row[i]);
        a.append(values);
    }
    // Appending leaves the area away from the start, so tests get it positioned on the first
    // record.
    a.goTop();
    return a;
}

inline LayoutObject textAt(const Layout& l, std::size_t band, double offset, double left,
                           const std::string& text) {
    LayoutObject o;
    o.kind = ObjectKind::Label;
    o.text = text;
    // The vertical place is given relative to a band and converted by placeOn, so the layout must
    // already hold its bands when an object is made.
    o.top = l.placeOn(band, offset);
    o.left = left;
    o.height = 1800;
    o.width = 20000;
    return o;
}

inline LayoutObject fieldAt(const Layout& l, std::size_t band, double offset, double left,
                            const std::string& expression, double width = 20000) {
    LayoutObject o;
    o.kind = ObjectKind::Field;
    o.expression = expression;
    o.top = l.placeOn(band, offset);
    o.left = left;
    o.height = 1800;
    o.width = width;
    return o;
}

// Counts only bands of the wanted type, with nth starting at 1: nth = 2 gives the index of the
// second such band. Without a match the result is the largest size_t, which must not be used as an
// index.
inline std::size_t bandIndex(const Layout& l, BandType type, int nth = 1) {
    int n = 0;
    for (std::size_t i = 0; i < l.bands.size(); ++i)
        if (l.bands[i].type == type && ++n == nth) return i;
    return static_cast<std::size_t>(-1);
}

// EAN-13 as modules of one bit each, quiet zones included.
inline std::string ean13Modules(const std::string& digits) {
    // Needs 13 decimal digits, check digit included, since none is computed or verified here. The
    // result always has 117 modules: 11 quiet, 3 guard, 42 left, 5 centre, 42 right, 3 guard, 11
    // quiet.
    static const char* kL[] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                               "0110001", "0101111", "0111011", "0110111", "0001011"};
    static const char* kG[] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                               "0111001", "0000101", "0010001", "0001001", "0010111"};
    static const char* kParity[] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                    "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
    std::string m = std::string(11, '0') + "101";
    const int first = digits[0] - '0';
    for (int i = 1; i <= 6; ++i) {
        const int d = digits[i] - '0';
        // The first digit gets no bars of its own; it only selects the L or G pattern for the next
        // six. A leading 4 picks LGLLGG, so the second digit uses L and the third G.
        m += kParity[first][i - 1] == 'L' ? kL[d] : kG[d];
    }
    m += "01010";
    for (int i = 7; i <= 12; ++i) {
        std::string r = kL[digits[i] - '0'];
        // The right half uses the L patterns with every module inverted: 0 turns from 0001101 into
        // 1110010.
        for (char& c : r)
            c = c == '0' ? '1' : '0';
        m += r;
    }
    return m + "101" + std::string(11, '0');
}

inline void writeBarcode(const std::string& digits, const std::string& file) {
    const std::string m = ean13Modules(digits);
    // Four pixels per module make the 117 modules 468 pixels wide, with every bar edge on a whole
    // pixel.
    QImage image(static_cast<int>(m.size()) * 4, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    for (std::size_t i = 0; i < m.size(); ++i)
        if (m[i] == '1') p.fillRect(static_cast<int>(i) * 4, 0, 4, 200, Qt::black);
    // Painting has to end before the image is saved.
    p.end();
    image.save(QString::fromStdString(file));
}

}  // namespace portiva::report::testing
