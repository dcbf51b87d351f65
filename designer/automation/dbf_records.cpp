/*
 * Serves records and expression values from one table opened in a session of its own. area_ is set
 * only when open succeeds completely, and the other methods test it as the sign of an open table.
 * Moves go through navigate, which turns exceptions into false. Expression texts are converted to
 * code page 1252, parsed through the cache, evaluated in the session and converted back.
 */
#include "dbf_records.h"

#include <QFile>

#include "xbase/base/codepage.h"
#include "xbase/base/error.h"
#include "xbase/expr/expr_cache.h"
#include "xbase/expr/expr_format.h"
#include "xbase/session/session.h"

namespace plenvo {
namespace {

QString fromTable(const std::string& bytes) {
    return QString::fromStdString(xbase::cp1252ToUtf8(bytes));
}

}  // namespace

DbfRecords::DbfRecords() : cache_(std::make_unique<xbase::ExpressionCache>()) {}

DbfRecords::~DbfRecords() = default;

bool DbfRecords::open(const QString& path, const QString& forCondition, QString* error) {
    // Cleared before the session is replaced, because it points to a work area obtained from the
    // old one.
    area_ = nullptr;
    session_ = std::make_unique<xbase::Session>();
    // Parsed expressions and remembered parse failures do not carry over to the new table.
    cache_->clear();
    unparsable_.clear();
    lastError_.clear();
    path_ = path;
    try {
        xbase::WorkArea& area =
            session_->use(QFile::encodeName(path).toStdString(), {}, xbase::Access::ReadOnly);
        if (!forCondition.trimmed().isEmpty())
            area.setFilter(xbase::utf8ToCp1252(forCondition.toStdString()));
        area.goTop();
        // Reached only after the filter and the first positioning have worked; an exception before
        // this leaves area_ null, and the handler drops the session.
        area_ = &area;
        return true;
    } catch (const std::exception& e) {
        if (error) *error = QStringLiteral("Tabelle %1: %2").arg(path, QString::fromUtf8(e.what()));
        session_.reset();
        return false;
    }
}

template <typename Step>
bool DbfRecords::navigate(Step&& step) {
    if (!area_) return false;
    try {
        step(*area_);
        // Moving past the last record is no error: the result is false and lastError_ stays as it
        // was.
        return !area_->eof();
    } catch (const std::exception& e) {
        lastError_ = QStringLiteral("Tabelle %1: %2").arg(path_, QString::fromUtf8(e.what()));
        // Past the end, so that the end test answers true as well.
        try {
            area_->goBottom();
            area_->skip(1);
        } catch (const std::exception&) {
        }
        return false;
    }
}

bool DbfRecords::FireGetFirst() {
    return navigate([](xbase::WorkArea& a) { a.goTop(); });
}

bool DbfRecords::FireGetNext() {
    // At the end the position is left alone instead of being skipped further.
    if (area_ && area_->eof()) return false;
    return navigate([](xbase::WorkArea& a) { a.skip(1); });
}

bool DbfRecords::FireGetEof() {
    return !area_ || area_->eof();
}

int DbfRecords::visibleCount() {
    if (!area_) return 0;
    const bool atEnd = area_->eof();
    // Counting moves the position, so the record number is noted first. From record 3 of a table
    // with five visible records the loop counts 5, stops past the last and then returns to 3.
    const std::uint32_t current = area_->recno();
    int count = 0;
    for (bool more = FireGetFirst(); more; more = FireGetNext())
        ++count;
    // If the position was already at the end, the loop has left it there and nothing needs
    // restoring.
    if (!atEnd) navigate([&](xbase::WorkArea& a) { a.goTo(current); });
    return count;
}

QString DbfRecords::FireGetExpr(const QString& expression) {
    if (!area_) return expression;
    const std::string text = xbase::utf8ToCp1252(expression.toStdString());
    if (unparsable_.count(text)) return expression;
    const xbase::Expression* parsed = nullptr;
    try {
        parsed = &cache_->get(text);
    } catch (const std::exception&) {
        // Remembered so that a text that cannot be parsed is not parsed again for the next record.
        unparsable_.insert(text);
        return expression;
    }
    // Unlike a parse failure, a failed evaluation is not remembered, since it may depend on the
    // current record; the next call evaluates again.
    try {
        const xbase::Value& value = parsed->evaluate(*session_);
        // scratch_ is a reused buffer and the formatter appends to it, so the previous value must
        // be emptied out first.
        scratch_.clear();
        xbase::appendDisplayText(scratch_, value, session_->settings().eval);
        return fromTable(scratch_);
    } catch (const std::exception&) {
        return expression;
    }
}

}  // namespace plenvo
