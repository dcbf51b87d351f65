/*
 * Implements the page settings and the band arithmetic of a layout held in memory. Printer
 * settings stay one text of NAME=value lines that is searched and edited in place, and orientation
 * and paper size are worked out from it on each call. Bands are stacked in vector order and their
 * starts summed from their heights, while objects hold absolute tops, so a change to the bands has
 * to move the objects too, as addGroup does by way of placeObjects.
 */
#include "runner/report/layout_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "runner/report/layout_geometry.h"

namespace portiva::report {

namespace {

// Changes ASCII letters only, so the result does not depend on the locale and other bytes stay as
// they are.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") + 1 - b);
}

// Lines of a settings text (CR LF or LF separated), each with its start and length.
template <typename Visit>
void eachLine(const std::string& text, Visit&& visit) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::size_t len = end - start;
        if (len > 0 && text[start + len - 1] == '\r') --len;
        // The visitor returns false to stop. It must do so after changing the text, since end was
        // found in the old one.
        if (!visit(start, len, end)) return;
        start = end + 1;
    }
}

// Paper sizes in mm by their printer paper number.
std::pair<double, double> paperMm(int number) {
    switch (number) {
        case 1:
            return {215.9, 279.4};  // letter
        case 5:
            return {215.9, 355.6};  // legal
        case 8:
            return {297, 420};  // A3
        case 11:
            return {148, 210};  // A5
        default:
            return {210, 297};  // A4
    }
}

}  // namespace

std::optional<std::string> PageSetup::setting(const std::string& name) const {
    std::optional<std::string> found;
    const std::string wanted = upper(name);
    eachLine(printerSettings, [&](std::size_t start, std::size_t len, std::size_t) {
        const std::string line = printerSettings.substr(start, len);
        const auto eq = line.find('=');
        if (eq != std::string::npos && upper(trimmed(line.substr(0, eq))) == wanted) {
            // The first matching line wins; setSetting replaces that same one, so a value just set
            // is the one read back.
            found = trimmed(line.substr(eq + 1));
            return false;
        }
        return true;
    });
    return found;
}

void PageSetup::setSetting(const std::string& name, const std::string& value) {
    const std::string wanted = upper(name);
    const std::string line = wanted + "=" + value;
    bool done = false;
    eachLine(printerSettings, [&](std::size_t start, std::size_t len, std::size_t) {
        const std::string old = printerSettings.substr(start, len);
        const auto eq = old.find('=');
        if (eq != std::string::npos && upper(trimmed(old.substr(0, eq))) == wanted) {
            // Replaces the line without its line end, so the separators of the text stay as they
            // were.
            printerSettings.replace(start, len, line);
            done = true;
            return false;
        }
        return true;
    });
    if (done) return;
    if (!printerSettings.empty() && printerSettings.back() != '\n') printerSettings += "\r\n";
    printerSettings += line + "\r\n";
}

bool PageSetup::landscape() const {
    const auto o = setting("ORIENTATION");
    return o && std::atoi(o->c_str()) == 1;
}

std::pair<double, double> PageSetup::paperSize() const {
    const auto size = setting("PAPERSIZE");
    // Without a PAPERSIZE, 9 is used, which paperMm() answers with A4, as it does any number it
    // does not list.
    auto [w, h] = paperMm(size ? std::atoi(size->c_str()) : 9);
    const auto width = setting("PAPERWIDTH");
    const auto length = setting("PAPERLENGTH");
    if (width && length && std::atoi(width->c_str()) > 0 && std::atoi(length->c_str()) > 0) {
        // Width and length count in tenths of a millimetre, so 2100 gives 210. They override the
        // paper number, but just when both are positive.
        w = std::atoi(width->c_str()) / 10.0;
        h = std::atoi(length->c_str()) / 10.0;
    }
    // Swapped only while upright, so a custom size that is already wider than high stays as it is.
    if (landscape() && w < h) std::swap(w, h);
    return {w * kFruPerMm, h * kFruPerMm};
}

int Layout::groupCount() const {
    return static_cast<int>(std::count_if(
        bands.begin(), bands.end(), [](const Band& b) { return b.type == BandType::GroupHeader; }));
}

const Band* Layout::groupHeader(int group) const {
    int n = 0;
    for (const Band& b : bands)
        if (b.type == BandType::GroupHeader && ++n == group) return &b;
    return nullptr;
}

const Band* Layout::groupFooter(int group) const {
    // Footers stand in the reverse order of their headers: with two groups, group 2 has the first
    // footer and group 1 the second.
    const int wanted = groupCount() - group + 1;
    int n = 0;
    for (const Band& b : bands)
        if (b.type == BandType::GroupFooter && ++n == wanted) return &b;
    return nullptr;
}

const Band* Layout::band(BandType type) const {
    for (const Band& b : bands)
        if (b.type == type) return &b;
    return nullptr;
}

double Layout::bandStart(std::size_t i) const {
    long pixel = 0;
    // Each band is cut to whole pixels before adding, not the sum at the end. Heights 0 and 5629
    // give 20 and 54 + 20, so band 2 starts at pixel 94. An index past the end gives the end of
    // the last band.
    for (std::size_t j = 0; j < i && j < bands.size(); ++j)
        pixel += static_cast<long>(std::max(0.0, bands[j].height) * 96.0 / 10000.0) + 20;
    return static_cast<double>(pixel) * kFruPerPixel;
}

double Layout::placeOn(std::size_t i, double offset) const {
    return bandStart(i) + offset;
}

void Layout::addGroup(const std::string& expression, double headerHeight, double footerHeight) {
    // Taken before the bands change, because the tops can be matched to their bands only while the
    // old starts hold.
    const auto placements = placeObjects(*this);
    const auto detail = std::find_if(bands.begin(), bands.end(),
                                     [](const Band& b) { return b.type == BandType::Detail; });
    // Kept as an index, since inserting invalidates the iterator. Without a detail band it equals
    // the size, and both new bands go to the end.
    const std::size_t at = static_cast<std::size_t>(detail - bands.begin());
    Band header;
    header.type = BandType::GroupHeader;
    header.height = headerHeight;
    header.expression = expression;
    Band footer;
    footer.type = BandType::GroupFooter;
    footer.height = footerHeight;
    bands.insert(bands.begin() + static_cast<std::ptrdiff_t>(at), header);
    // The detail band now stands at at + 1; the new footer right after it.
    bands.insert(bands.begin() + static_cast<std::ptrdiff_t>(std::min(at + 2, bands.size())),
                 footer);
    for (std::size_t k = 0; k < objects.size(); ++k) {
        // With the detail band at 1, an object there goes to 2, and one in the page footer from 2
        // to 3 and then to 4. The second test relies on the first having been applied.
        std::size_t b = placements[k].band;
        if (b >= at) ++b;      // behind the new header
        if (b >= at + 2) ++b;  // behind the new footer
        objects[k].top = placeOn(b, placements[k].offset);
    }
}

namespace {

Band plainBand(BandType type, double height, bool constant) {
    Band b;
    b.type = type;
    b.height = height;
    b.constantHeight = constant;
    return b;
}

}  // namespace

Layout emptyReport() {
    Layout l;
    l.kind = LayoutKind::Report;
    l.page.printerSettings = "ORIENTATION=0\r\nPAPERSIZE=9\r\nCOLOR=1\r\n";
    l.bands = {plainBand(BandType::PageHeader, 8000, false),
               plainBand(BandType::Detail, 2000, false),
               plainBand(BandType::PageFooter, 8000, false)};
    return l;
}

Layout emptyLabel() {
    Layout l;
    l.kind = LayoutKind::Label;
    l.page.printerSettings = "ORIENTATION=0\r\nPAPERSIZE=9\r\nCOLOR=1\r\n";
    l.page.columns = 3;
    l.page.leftMargin = 0;
    l.page.columnSpacing = 0;
    l.page.columnWidth = 70.0 * kFruPerMm;
    l.page.wholePage = true;
    l.page.acrossFirst = true;
    // The bands around the detail have no height, so a sheet takes eight rows of three labels.
    l.bands = {plainBand(BandType::PageHeader, 0, true), plainBand(BandType::ColumnHeader, 0, true),
               plainBand(BandType::Detail, 297.0 / 8.0 * kFruPerMm, true),
               plainBand(BandType::ColumnFooter, 0, true),
               plainBand(BandType::PageFooter, 0, true)};
    return l;
}

}  // namespace portiva::report
