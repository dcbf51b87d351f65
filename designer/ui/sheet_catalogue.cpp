/*
 * Turns two text formats into LabelSheet records with lengths in millimetres: the
 * semicolon-separated built-in catalogue and gLabels template XML. The catalogue reader is strict,
 * and one bad line discards the whole result. The XML reader passes over templates it cannot use
 * and fails only on malformed XML or when no sheet is left. It collects one template at a time,
 * with paper, label size and layout coming from nested elements, and stores it at the closing tag.
 * The built-in catalogue is read once, on first use.
 */
#include "sheet_catalogue.h"

#include <QFile>
#include <QHash>
#include <QStringList>
#include <QXmlStreamReader>

#include "designer/model/units.h"

// Q_INIT_RESOURCE must not be used inside a namespace, so this wrapper stands outside `plenvo`.
inline void initSheetResource() {
    Q_INIT_RESOURCE(label_sheets);
}

namespace plenvo {
namespace {

constexpr int kColumns = 14;

// A length of the gLabels format in millimetres; false when it cannot be read.
bool glabelsLength(QString text, double& mm) {
    // The unit is cut off and the rest read with a decimal point, whatever the locale: "2.625in"
    // gives 2.625 * 25.4 = 66.675. A missing or non-numeric value returns false.
    text = text.trimmed();
    static const QHash<QString, double> kUnits = {
        {"pt", kMmPerInch / 72}, {"in", kMmPerInch}, {"mm", 1}, {"cm", 10}, {"pc", kMmPerInch / 6}};
    double factor = kUnits.value("pt");
    // The hash has no fixed order, which does no harm: no unit is the ending of another. All have
    // two letters, which chop(2) relies on.
    for (auto it = kUnits.begin(); it != kUnits.end(); ++it) {
        if (text.endsWith(it.key())) {
            factor = it.value();
            text.chop(2);
            break;
        }
    }
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    mm = value * factor;
    return ok;
}

// The paper of a gLabels template: its name and portrait size in millimetres.
bool glabelsPaper(const QXmlStreamAttributes& a, LabelSheet& s) {
    const QString size = a.value("size").toString();
    if (size == "A4") {
        s.paper = "A4", s.paperWidth = 210, s.paperHeight = 297;
        return true;
    }
    if (size == "US-Letter") {
        s.paper = "Letter", s.paperWidth = 215.9, s.paperHeight = 279.4;
        return true;
    }
    if (!glabelsLength(a.value("width").toString(), s.paperWidth) ||
        !glabelsLength(a.value("height").toString(), s.paperHeight))
        return false;
    s.paper =
        QStringLiteral("%1 x %2 mm").arg(s.paperWidth, 0, 'f', 1).arg(s.paperHeight, 0, 'f', 1);
    return true;
}

// The chain stops at the first value that is missing or out of range; counts must lie between 1
// and 32. A pitch is asked for only where there is more than one label in that direction, and the
// caller fills in the other case.
bool glabelsLayout(const QXmlStreamAttributes& a, LabelSheet& s) {
    bool okX = false, okY = false;
    s.across = a.value("nx").toInt(&okX);
    s.down = a.value("ny").toInt(&okY);
    return okX && okY && s.across >= 1 && s.down >= 1 && s.across <= 32 && s.down <= 32 &&
           glabelsLength(a.value("x0").toString(), s.left) &&
           glabelsLength(a.value("y0").toString(), s.top) &&
           (s.across == 1 || glabelsLength(a.value("dx").toString(), s.pitchX)) &&
           (s.down == 1 || glabelsLength(a.value("dy").toString(), s.pitchY));
}

}  // namespace

QVector<LabelSheet> parseSheetCatalogue(const QByteArray& text, QString* error) {
    QVector<LabelSheet> sheets;
    int number = 0;
    bool header = true;
    for (const QByteArray& raw : text.split('\n')) {
        // Blank and comment lines count too, so the number in the error message is the line of the
        // file.
        ++number;
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        if (header) {  // the column names
            header = false;
            continue;
        }
        const QStringList f = line.split(';');
        bool ok = f.size() == kColumns;
        // One failure sticks: `ok` goes false, later calls return 0 without reading, and the
        // single check after the assignments covers all ten numbers.
        auto num = [&](int i) {
            bool good = false;
            const double v = ok ? f[i].toDouble(&good) : 0;
            ok = ok && good;
            return v;
        };
        LabelSheet s;
        if (ok) {
            s.maker = f[0], s.product = f[1], s.paper = f[2];
            s.paperWidth = num(3), s.paperHeight = num(4), s.width = num(5), s.height = num(6);
            s.pitchX = num(7), s.pitchY = num(8), s.left = num(9), s.top = num(10);
            s.across = static_cast<int>(num(11)), s.down = static_cast<int>(num(12));
            s.source = f[13];
        }
        if (!ok) {
            if (error)
                *error = QStringLiteral("Zeile %1 des Bogen-Katalogs ist unlesbar").arg(number);
            return {};
        }
        sheets.push_back(s);
    }
    return sheets;
}

QVector<LabelSheet> parseGlabelsTemplates(const QByteArray& xml, QString* error) {
    QVector<LabelSheet> sheets;
    QXmlStreamReader r(xml);
    LabelSheet current;
    bool inTemplate = false, inRectangle = false, haveLayout = false, paperKnown = false;
    while (!r.atEnd()) {
        r.readNext();
        const QXmlStreamAttributes a = r.attributes();
        if (r.isStartElement() && r.name() == u"Template") {
            // Starting from a fresh record keeps measures of the previous template out of this
            // one.
            current = LabelSheet{};
            current.maker = a.value("brand").toString();
            current.product = a.value("part").toString();
            if (current.product.isEmpty()) current.product = a.value("name").toString();
            current.source = a.value("description").toString();
            paperKnown = glabelsPaper(a, current);
            inTemplate = true;
            haveLayout = false;
        } else if (inTemplate && r.isStartElement() && r.name() == u"Label-rectangle") {
            // The layout is read only inside a rectangle whose size was readable. Other label
            // shapes never set this flag, so their layouts are ignored.
            inRectangle = glabelsLength(a.value("width").toString(), current.width) &&
                          glabelsLength(a.value("height").toString(), current.height);
        } else if (inRectangle && !haveLayout && r.isStartElement() && r.name() == u"Layout") {
            // The first usable layout wins; after an unreadable one the next is still tried.
            haveLayout = glabelsLayout(a, current);
            // A single column or row has no pitch of its own; taking the label size makes the gap
            // 0.
            if (current.across == 1) current.pitchX = current.width;
            if (current.down == 1) current.pitchY = current.height;
        } else if (r.isEndElement() && r.name() == u"Label-rectangle") {
            inRectangle = false;
        } else if (r.isEndElement() && r.name() == u"Template") {
            // Paper and layout must both have been read, otherwise the template is dropped without
            // an error.
            if (paperKnown && haveLayout) sheets.push_back(current);
            inTemplate = false;
        }
    }
    // Sheets completed before the XML error are given up too, so a damaged file is not imported in
    // part.
    if (r.hasError()) {
        if (error)
            *error = QStringLiteral("keine lesbare XML-Datei: %1 (Zeile %2)")
                         .arg(r.errorString())
                         .arg(r.lineNumber());
        return {};
    }
    if (sheets.isEmpty() && error)
        *error = QStringLiteral("die Datei beschreibt keinen rechteckigen Etikettenbogen");
    return sheets;
}

const QVector<LabelSheet>& builtInSheets() {
    // The static is initialised once, even with several threads calling, and the returned
    // reference stays valid until the program ends.
    static const QVector<LabelSheet> sheets = [] {
        initSheetResource();
        QFile f(QStringLiteral(":/plenvo/label_sheets.csv"));
        // The file is part of the program; a failure here is a build fault, caught by the tests.
        if (!f.open(QIODevice::ReadOnly)) return QVector<LabelSheet>{};
        return parseSheetCatalogue(f.readAll(), nullptr);
    }();
    return sheets;
}

}  // namespace plenvo
