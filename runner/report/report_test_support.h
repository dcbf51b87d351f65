// What the report engine's tests share: sales tables made by the tests, layout objects placed
// on bands, and what the independent PDF readers (pdftotext, pdfinfo) find in a PDF.
#pragma once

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
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return out;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
        out.append(buffer, n);
    return out;
}

inline std::string pdfText(const std::string& pdf) {
    return commandOutput("pdftotext -layout '" + pdf + "' -");
}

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

inline std::vector<Word> pdfWords(const std::string& pdf) {
    const std::string html = commandOutput("pdftotext -bbox '" + pdf + "' -");
    std::vector<Word> words;
    int page = 0;
    std::istringstream in(html);
    for (std::string line; std::getline(in, line);) {
        if (line.find("<page ") != std::string::npos) ++page;
        const auto w = line.find("<word ");
        if (w == std::string::npos) continue;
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

inline const Word* findWord(const std::vector<Word>& words, const std::string& text, int page = 0) {
    for (const Word& w : words)
        if (w.text == text && (page == 0 || w.page == page)) return &w;
    return nullptr;
}

// filiale C(3), artikel C(20), preis N(8,2), notiz M, ean C(13); opened as current area.
inline xbase::WorkArea& makeSales(xbase::Session& s, const std::string& path,
                                  const std::vector<std::vector<xbase::Value>>& rows) {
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
    a.goTop();
    return a;
}

inline LayoutObject textAt(const Layout& l, std::size_t band, double offset, double left,
                           const std::string& text) {
    LayoutObject o;
    o.kind = ObjectKind::Label;
    o.text = text;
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

inline std::size_t bandIndex(const Layout& l, BandType type, int nth = 1) {
    int n = 0;
    for (std::size_t i = 0; i < l.bands.size(); ++i)
        if (l.bands[i].type == type && ++n == nth) return i;
    return static_cast<std::size_t>(-1);
}

}  // namespace portiva::report::testing
