/*
 * Compares a template's expressions and barcodes with the records that are to fill them, and
 * collects German messages instead of stopping at the first problem. The template's items are
 * first copied into a plain list, so its item cursor is walked just once. Distinct expressions are
 * then asked on the first record, and the barcode values are checked record by record.
 */
#include "data_check.h"

#include <QFileInfo>
#include <QVector>
#include <algorithm>

#include "designer/model/designer_context.h"
#include "designer/model/template_columns.h"
#include "designer/render/barcode_check.h"
#include "designer/render/symbology.h"
#include "designer/source/record_source.h"

namespace plenvo::cli {
namespace {

// Filled by position, so the order of the members matters. A plain expression sets only the first,
// and the rest keep their defaults.
struct Element {
    QString expression;
    bool barcode = false;
    int type = 0, count = 0;
    bool check = false;
    int option = 0;
};

QVector<Element> dataElements(DesignerContext& ctx) {
    QVector<Element> out;
    TDataServer& store = ctx.dataServer();
    const tItemDat& d = ctx.itemDat();
    if (!store.FirstItem()) return out;
    // `d` is bound once, before the walk; the loop relies on NextItem to put the next item behind
    // it.
    while (store.NextItem()) {
        if (d.action == acExpression) out.push_back({d.text});
        if (d.action == acBarcode)
            out.push_back({d.text, true, d.barcodeType(), d.len,
                           (d.flags & flag::kBarcodeCheck) != 0, d.fsize});
    }
    return out;
}

}  // namespace

DataCheck checkData(DesignerContext& ctx, RecordSource& records, const QString& source) {
    DataCheck result;
    const QVector<Element> elements = dataElements(ctx);
    const QString name = QFileInfo(source).fileName();
    // Without a first record both lists stay empty, so missing columns go unreported too.
    if (!records.GetFirst()) return result;
    QStringList asked, unanswered;
    for (const Element& e : elements) {
        if (asked.contains(e.expression)) continue;
        asked << e.expression;
        QString reason;
        if (records.answers(e.expression, &reason)) continue;
        unanswered << e.expression;
        // All four texts go into one arg call, so a "%1" inside an expression or column name is
        // not replaced in turn.
        result.missing << QStringLiteral(
                              "Ausdruck \"%1\": %2 hat dafür keine Spalte%3 (Spalten: %4)")
                              .arg(e.expression, name,
                                   reason.isEmpty() ? QString() : QStringLiteral(" – ") + reason,
                                   records.columnNames().join(QStringLiteral(", ")));
    }
    // Without barcode elements the loop below never starts, and the remaining records are not
    // read.
    const bool anyBarcode =
        std::any_of(elements.begin(), elements.end(), [](const Element& e) { return e.barcode; });
    for (bool more = anyBarcode; more; more = records.GetNext()) {
        // Elements are not merged here: two barcodes with the same expression may differ in type,
        // length or check digit.
        for (const Element& e : elements) {
            // An expression without a column is told once above, not for every record.
            if (!e.barcode || unanswered.contains(e.expression)) continue;
            const QString value = records.GetExpr(e.expression);
            // The types drawn as modules take UTF-8, the others the template's single bytes.
            const Symbology* s = FindSymbology(e.type);
            // A type that FindSymbology does not know takes the single-byte branch as well. An "ü"
            // is two bytes in UTF-8 but one in Latin-1.
            const QByteArray bytes = s && s->modules ? value.toUtf8() : value.toLatin1();
            const std::string problem =
                BarcodeProblem(e.type, e.count, e.check, bytes.toStdString(), e.option);
            if (problem.empty()) continue;
            result.barcodes << QStringLiteral("Datensatz %1: Barcode \"%2\" mit Wert \"%3\" %4")
                                   .arg(records.recordNumber())
                                   .arg(e.expression, value, QString::fromStdString(problem));
        }
    }
    return result;
}

}  // namespace plenvo::cli
