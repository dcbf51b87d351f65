/*
 * Opens a DBF table in its own session, moves through its visible records and evaluates
 * expressions on the current one. A successful open sets `area_`, and the other methods check it
 * before they touch the table. Engine exceptions stop here: navigation turns them into the end of
 * the records with a reason in `lastError_`, and GetExpr into the expression's own text. Texts go
 * to the engine as Windows-1252 and are converted back for display.
 */
#include "dbf_records.h"

#include <QFile>
#include <QLocale>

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

// A session whose one table answers for any alias that names no table of the session.
class TableSession : public xbase::Session {
  public:
    void resolveName(const xbase::NameRef& name, xbase::Value& out) override {
        // Only an alias unknown to the session is redirected, so real tables keep their names. M
        // is left out because it stands for memory variables in xBase.
        if (name.kind == xbase::NameRef::Kind::Qualified && name.alias != "M" &&
            !area(name.alias) && area(currentNumber())) {
            xbase::WorkArea& table = current();
            const int field = table.structure().indexOf(name.name);
            // A name that is no field either goes on to the engine's own lookup below.
            if (field >= 0) {
                table.value(field, out);
                return;
            }
        }
        xbase::Session::resolveName(name, out);
    }
};

}  // namespace

QChar labelDecimalPoint() {
    const QLocale locale;
    // Tested first because the C locale has "." as its decimal point, which would otherwise be
    // returned.
    if (locale.language() == QLocale::C) return QLatin1Char(',');
    const QString point = locale.decimalPoint();
    return point.isEmpty() ? QLatin1Char(',') : point.front();
}

DbfRecords::DbfRecords() : cache_(std::make_unique<xbase::ExpressionCache>()) {}

DbfRecords::~DbfRecords() = default;

bool DbfRecords::open(const QString& path, const QString& forCondition, QString* error) {
    // `area_` points into the session, so it is cleared before the session it belongs to is
    // replaced.
    area_ = nullptr;
    session_ = std::make_unique<TableSession>();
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
        // Set only after the filter and the first positioning have succeeded; until then isOpen
        // stays false.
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

bool DbfRecords::GetFirst() {
    return navigate([](xbase::WorkArea& a) { a.goTop(); });
}

bool DbfRecords::GetNext() {
    // Returns before the engine is asked to skip from the end, so repeated calls change neither
    // the position nor `lastError_`.
    if (area_ && area_->eof()) return false;
    return navigate([](xbase::WorkArea& a) { a.skip(1); });
}

bool DbfRecords::GetEof() {
    return !area_ || area_->eof();
}

int DbfRecords::visibleCount() {
    if (!area_) return 0;
    const bool atEnd = area_->eof();
    const std::uint32_t current = area_->recno();
    int count = 0;
    // Counting by the normal walk applies the same deletion and FOR rules as delivery. An engine
    // error ends the count early and sets `lastError_`.
    for (bool more = GetFirst(); more; more = GetNext())
        ++count;
    // The walk finishes past the last record, so only a position on a record has to be restored.
    if (!atEnd) navigate([&](xbase::WorkArea& a) { a.goTo(current); });
    return count;
}

QString DbfRecords::GetExpr(const QString& expression) {
    if (!area_) return expression;
    const std::string text = xbase::utf8ToCp1252(expression.toStdString());
    if (unparsable_.count(text)) return expression;
    const xbase::Expression* parsed = nullptr;
    try {
        parsed = &cache_->get(text);
    } catch (const std::exception&) {
        // Remembered so that the same text is not parsed again for every record. Evaluation
        // failures are not remembered, since they may depend on the record.
        unparsable_.insert(text);
        return expression;
    }
    try {
        const xbase::Value& value = parsed->evaluate(*session_);
        scratch_.clear();
        xbase::appendDisplayText(scratch_, value, session_->settings().eval);
        QString text = fromTable(scratch_);
        // Only numeric results change, so 2.99 becomes "2,99" with a German locale. The result of
        // STR() is text and keeps its dot.
        if (value.isNumber()) text.replace(QLatin1Char('.'), labelDecimalPoint());
        return text;
    } catch (const std::exception&) {
        return expression;
    }
}

bool DbfRecords::answers(const QString& expression, QString* reason) {
    if (!area_) return false;
    try {
        // Does not consult `unparsable_`, because the caller needs the engine's message and the
        // set holds none.
        cache_->get(xbase::utf8ToCp1252(expression.toStdString())).evaluate(*session_);
        return true;
    } catch (const std::exception& e) {
        if (reason) *reason = QString::fromUtf8(e.what());
        return false;
    }
}

QStringList DbfRecords::columnNames() const {
    QStringList names;
    if (!area_) return names;
    for (const xbase::Field* field : area_->structure().userFields())
        names << fromTable(field->name).toLower();
    return names;
}

long DbfRecords::recordNumber() const {
    return area_ && !area_->eof() ? static_cast<long>(area_->recno()) : 0;
}

}  // namespace plenvo
