#include "runner/forms/work_area_model.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "runner/merch/kept_position.h"
#include "runner/ui/qt_text.h"
#include "xbase/expr/expr_format.h"
#include "xbase/session/session.h"

namespace portiva {

namespace {

// Rows whose values are kept; a screen shows a few dozen.
constexpr std::size_t kCachedRows = 512;

bool numericField(char type) {
    return type == 'N' || type == 'F' || type == 'I' || type == 'Y' || type == 'B';
}

}  // namespace

AreaAsCurrent::AreaAsCurrent(xbase::Session& session, int area)
    : session_(session), previous_(session.swapCurrent(area)) {}

AreaAsCurrent::~AreaAsCurrent() {
    session_.swapCurrent(previous_);
}

WorkAreaModel::WorkAreaModel(xbase::Session& session, std::string alias,
                             std::vector<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), session_(session), alias_(std::move(alias)) {
    xbase::WorkArea& a = area();
    columns_ = makeColumns(session_, a, std::move(columns));
    identity_ = identityOf(a.table().path());
    knownCount_ = a.recCount();
    walk(kBatch);
}

std::vector<WorkAreaModel::Column> WorkAreaModel::makeColumns(xbase::Session& session,
                                                              xbase::WorkArea& area,
                                                              std::vector<GridColumn> columns) {
    std::vector<Column> made;
    for (GridColumn& c : columns) {
        Column column{std::move(c.header), area.structure().indexOf(c.source), std::nullopt};
        if (column.field < 0) {
            // Evaluated once, so that a name that is neither a field nor a variable fails here.
            column.expr = xbase::Expression::parse(c.source);
            const AreaAsCurrent current(session, area.number());
            column.expr->evaluate(session);
        }
        made.push_back(std::move(column));
    }
    return made;
}

std::optional<xbase::Error> WorkAreaModel::sourceError(xbase::Session& session,
                                                       const std::string& alias,
                                                       const std::vector<GridColumn>& columns) {
    try {
        makeColumns(session, areaOf(session, alias), columns);
    } catch (const xbase::Error& e) {
        return e;
    }
    return std::nullopt;
}

xbase::WorkArea& WorkAreaModel::areaOf(xbase::Session& session, const std::string& alias) {
    xbase::WorkArea* a = session.area(alias);
    if (!a) throw xbase::Error(xbase::err::kAliasNotFound, "Alias nicht gefunden: " + alias);
    return *a;
}

WorkAreaModel::~WorkAreaModel() = default;

xbase::WorkArea& WorkAreaModel::area() const {
    return areaOf(session_, alias_);
}

std::optional<WorkAreaModel::FileIdentity> WorkAreaModel::identityOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{static_cast<unsigned long long>(st.st_dev),
                        static_cast<unsigned long long>(st.st_ino)};
}

int WorkAreaModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int WorkAreaModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant WorkAreaModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    if (role == Qt::TextAlignmentRole) {
        const Column& c = columns_[static_cast<std::size_t>(index.column())];
        if (c.field < 0 || failed_) return {};
        const bool right = numericField(area().field(c.field).type);
        return QVariant::fromValue(Qt::AlignVCenter | (right ? Qt::AlignRight : Qt::AlignLeft));
    }
    if (role != Qt::DisplayRole) return {};
    const auto& values = rowValues(index.row());
    const auto column = static_cast<std::size_t>(index.column());
    return column < values.size() ? values[column] : QString();
}

const std::vector<QString>& WorkAreaModel::rowValues(int row) const {
    static const std::vector<QString> kNone;
    if (failed_) return kNone;
    if (const auto it = cache_.find(row); it != cache_.end()) return it->second;
    if (cache_.size() >= kCachedRows) cache_.clear();
    std::vector<QString> values;
    try {
        xbase::WorkArea& a = area();
        const std::uint32_t recno = rows_[static_cast<std::size_t>(row)];
        std::string record;
        if (!a.table().readRecord(recno, record)) a.goTo(recno);  // gone: the engine's error
        ++recordsRead_;
        const bool needsPointer =
            std::ranges::any_of(columns_, [](const Column& c) { return c.expr.has_value(); });
        std::optional<KeptPosition> kept;
        if (needsPointer) {
            kept.emplace(a);
            a.goTo(recno);
        }
        xbase::Value value;
        for (const Column& c : columns_) {
            if (c.field >= 0) {
                a.table().getValue(record, a.field(c.field), value);
            } else {
                const AreaAsCurrent current(session_, a.number());
                value = c.expr->evaluate(session_);
            }
            values.push_back(toQt(xbase::displayText(value, session_.settings().eval)));
        }
    } catch (const xbase::Error& e) {
        fail(e);
        return kNone;
    }
    return cache_.emplace(row, std::move(values)).first->second;
}

QVariant WorkAreaModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) return columns_[static_cast<std::size_t>(section)].header;
    const auto it = headerRoles_.find({section, role});
    return it == headerRoles_.end() ? QVariant() : it->second;
}

bool WorkAreaModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                  int role) {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return false;
    if (role == Qt::EditRole || role == Qt::DisplayRole) {
        columns_[static_cast<std::size_t>(section)].header = value.toString();
    } else if (value.isValid()) {
        headerRoles_[{section, role}] = value;
    } else {
        headerRoles_.erase({section, role});
    }
    emit headerDataChanged(orientation, section, section);
    return true;
}

bool WorkAreaModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !complete_ && !failed_;
}

void WorkAreaModel::fetchMore(const QModelIndex& parent) {
    if (canFetchMore(parent)) walk(kBatch);
}

void WorkAreaModel::walk(int count) {
    std::vector<std::uint32_t> found;
    try {
        xbase::WorkArea& a = area();
        KeptPosition kept(a);
        if (rows_.empty()) {
            a.goTop();
        } else {
            a.goTo(rows_.back());
            a.skip();
        }
        while (!a.eof() && static_cast<int>(found.size()) < count) {
            found.push_back(a.recno());
            if (static_cast<int>(found.size()) < count) a.skip();
        }
        complete_ = a.eof();
        knownCount_ = std::max(knownCount_, a.table().recordCount());
    } catch (const xbase::Error& e) {
        complete_ = true;
        fail(e);
    }
    if (found.empty()) return;
    const int first = rowCount();
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(found.size()) - 1);
    rows_.insert(rows_.end(), found.begin(), found.end());
    endInsertRows();
}

std::uint32_t WorkAreaModel::recordAt(int row) const {
    if (row < 0 || row >= rowCount()) return 0;
    return rows_[static_cast<std::size_t>(row)];
}

int WorkAreaModel::rowOf(std::uint32_t recno) {
    std::size_t from = 0;
    for (;;) {
        const auto it =
            std::find(rows_.begin() + static_cast<std::ptrdiff_t>(from), rows_.end(), recno);
        if (it != rows_.end()) return static_cast<int>(it - rows_.begin());
        if (complete_ || failed_) return -1;
        from = rows_.size();
        walk(std::max(kBatch, static_cast<int>(rows_.size())));
    }
}

int WorkAreaModel::currentRow() {
    try {
        const xbase::WorkArea& a = area();
        return a.eof() ? -1 : rowOf(a.recno());
    } catch (const xbase::Error& e) {
        fail(e);
        return -1;
    }
}

void WorkAreaModel::reload() {
    beginResetModel();
    rows_.clear();
    cache_.clear();
    complete_ = false;
    failed_ = false;
    endResetModel();
    walk(kBatch);
}

void WorkAreaModel::checkNotReplaced() const {
    const std::string& path = area().table().path();
    if (identityOf(path) != identity_) {
        throw xbase::Error(xbase::err::kTableCorrupted,
                           "Tabelle wurde von einem anderen Programm neu geschrieben: " + path);
    }
}

bool WorkAreaModel::refresh() {
    const int known = rowCount();
    try {
        checkNotReplaced();
        xbase::WorkArea& a = area();
        const std::uint32_t count = a.table().recordCount(true);
        // Records this grid has shown are gone: the table was packed or zapped. The engine
        // answers the highest of them as it answers any record past the end.
        if (count < knownCount_) a.goTo(knownCount_);
        knownCount_ = count;
        a.refresh();
    } catch (const xbase::Error& e) {
        beginResetModel();
        rows_.clear();
        cache_.clear();
        complete_ = true;
        endResetModel();
        fail(e);
        return false;
    }
    beginResetModel();
    rows_.clear();
    cache_.clear();
    complete_ = false;
    endResetModel();
    walk(std::max(known, kBatch));
    return !failed_;
}

void WorkAreaModel::fail(const xbase::Error& error) const {
    if (failed_) return;
    failed_ = true;
    if (sink_) {
        sink_(error);
    } else {
        std::fprintf(stderr, "Fehler %d: %s\n", error.number(), error.what());
    }
}

}  // namespace portiva
