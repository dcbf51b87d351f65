/*
 * Presents the records of a work area as rows of a Qt table, reading them only as views ask. walk
 * moves through the area's order and records which record belongs to which row; recordAt and rowOf
 * translate between the two, and rowValues reads the texts that data hands to the view. They share
 * the anchors, the kept blocks and the value cache, which forgetRows empties together whenever the
 * rows are walked anew. Engine errors met while walking or reading rows end in fail, which sets a
 * flag that stops further reading until reload clears it.
 */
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
// Blocks of record numbers kept: the rows on screen and a few blocks around them.
constexpr std::size_t kKeptBlocks = 8;

bool numericField(char type) {
    return type == 'N' || type == 'F' || type == 'I' || type == 'Y' || type == 'B';
}

}  // namespace

AreaAsCurrent::AreaAsCurrent(xbase::Session& session, int area)
    : session_(session), previous_(session.swapCurrent(area)) {}

// Restoring in the destructor also covers an evaluation that throws, so the session does not stay
// on the wrong area.
AreaAsCurrent::~AreaAsCurrent() {
    session_.swapCurrent(previous_);
}

WorkAreaModel::WorkAreaModel(xbase::Session& session, std::string alias,
                             std::vector<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), session_(session), alias_(std::move(alias)) {
    // An alias that is not open or a bad column throws from here. An error in the first walk does
    // not: it goes to fail, and as no sink can be set yet, it is printed to stderr.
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
        // A column has either a field index of 0 or more or an expression. rowValues relies on
        // this when it uses the expression of a column without a field.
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
        // Runs the constructor's own column check on a copy of the columns and throws the result
        // away, so both accept the same sources.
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

// The area is looked up by alias on each call and no pointer is kept, so an area closed in the
// meantime gives an error and not a dangling reference.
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
    return parent.isValid() ? 0 : rowCount_;
}

int WorkAreaModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant WorkAreaModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    if (role == Qt::TextAlignmentRole) {
        const Column& c = columns_[static_cast<std::size_t>(index.column())];
        // Expression columns have no field type to go by, so the view's own alignment applies.
        if (c.field < 0 || failed_) return {};
        const bool right = numericField(area().field(c.field).type);
        return QVariant::fromValue(Qt::AlignVCenter | (right ? Qt::AlignRight : Qt::AlignLeft));
    }
    if (role != Qt::DisplayRole) return {};
    const auto& values = rowValues(index.row());
    const auto column = static_cast<std::size_t>(index.column());
    return column < values.size() ? values[column] : QString();
}

// The reference points into the cache and holds only until the cache is next cleared, so use it
// before asking for another row.
const std::vector<QString>& WorkAreaModel::rowValues(int row) const {
    static const std::vector<QString> kNone;
    if (failed_) return kNone;
    if (const auto it = cache_.find(row); it != cache_.end()) return it->second;
    // The whole cache is dropped when full. Rows still on screen are simply read again at their
    // next paint.
    if (cache_.size() >= kCachedRows) cache_.clear();
    std::vector<QString> values;
    try {
        xbase::WorkArea& a = area();
        const std::uint32_t recno = recordAt(row);
        if (recno == 0) return kNone;  // gone since the walk, or the walk failed (reported)
        std::string record;
        if (!a.table().readRecord(recno, record)) a.goTo(recno);  // gone: the engine's error
        ++recordsRead_;
        // Plain fields are decoded from the record buffer without moving the area's pointer. Only
        // expressions need the area to stand on the record, so the pointer is saved and moved just
        // for them.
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
        // Other roles are kept per section and outlive reload and refresh; an invalid value
        // removes the entry.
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

int WorkAreaModel::walk(int count, std::uint32_t target) {
    std::vector<std::uint32_t> found;
    int hit = -1;
    try {
        xbase::WorkArea& a = area();
        KeptPosition kept(a);
        // Each batch continues from the last row's record, since the form may have moved the
        // pointer in between.
        if (rowCount_ == 0) {
            a.goTop();
        } else {
            a.goTo(lastRecno_);
            a.skip();
        }
        while (!a.eof() && static_cast<int>(found.size()) < count) {
            found.push_back(a.recno());
            if (found.back() == target) {
                // With 64 rows known, a target met as the third record of this batch is row 64 + 3
                // - 1 = 66.
                hit = rowCount_ + static_cast<int>(found.size()) - 1;
                break;
            }
            // No skip follows the last record wanted. A table of exactly 64 visible records is
            // therefore not yet complete after the first batch; the next walk finds nothing and
            // sets complete_.
            if (static_cast<int>(found.size()) < count) a.skip();
        }
        complete_ = a.eof();
        knownCount_ = std::max(knownCount_, a.table().recordCount());
    } catch (const xbase::Error& e) {
        complete_ = true;
        fail(e);
    }
    // Qt's insert range cannot be empty. Records collected before an error do still become rows.
    if (found.empty()) return hit;
    // The rows are announced after the block above has ended and the form's record pointer is
    // back, because views may react at once.
    beginInsertRows(QModelIndex(), rowCount_, rowCount_ + static_cast<int>(found.size()) - 1);
    for (const std::uint32_t recno : found) {
        const int b = rowCount_ / kBlock;
        // Row 1024 opens block 1: its record becomes an anchor and an empty block is started,
        // which the following rows fill.
        if (rowCount_ % kBlock == 0) {
            anchors_.push_back(recno);
            keepBlock(b, {});
        }
        // The block may have been dropped by an earlier lookup elsewhere; then only its anchor
        // remains and block() walks it again on demand.
        if (const auto it = blocks_.find(b); it != blocks_.end()) it->second.push_back(recno);
        lastRecno_ = recno;
        ++rowCount_;
    }
    endInsertRows();
    return hit;
}

const std::vector<std::uint32_t>& WorkAreaModel::block(int b) const {
    static const std::vector<std::uint32_t> kNone;
    if (const auto it = blocks_.find(b); it != blocks_.end()) return it->second;
    if (failed_ || b < 0 || b >= static_cast<int>(anchors_.size())) return kNone;
    // The last block may be partly filled: with 2500 rows walked, block 2 holds 2500 - 2048 = 452.
    const int size = std::min(kBlock, rowCount_ - b * kBlock);
    std::vector<std::uint32_t> rows;
    rows.reserve(static_cast<std::size_t>(size));
    try {
        xbase::WorkArea& a = area();
        KeptPosition kept(a);
        a.goTo(anchors_[static_cast<std::size_t>(b)]);
        while (!a.eof() && static_cast<int>(rows.size()) < size) {
            rows.push_back(a.recno());
            if (static_cast<int>(rows.size()) < size) a.skip();
        }
    } catch (const xbase::Error& e) {
        fail(e);
        return kNone;
    }
    // Rows that another process removed since the walk have no record until the refresh.
    rows.resize(static_cast<std::size_t>(size), 0);
    return keepBlock(b, std::move(rows));
}

std::vector<std::uint32_t>& WorkAreaModel::keepBlock(int b, std::vector<std::uint32_t> rows) const {
    // Replacing a block already kept needs no room. With blocks 0 to 7 kept, adding block 8 drops
    // block 0, the furthest by number.
    if (blocks_.size() >= kKeptBlocks && !blocks_.contains(b)) {
        const auto distance = [b](const auto& kept) { return std::abs(kept.first - b); };
        blocks_.erase(std::ranges::max_element(blocks_, {}, distance));
    }
    return blocks_[b] = std::move(rows);
}

std::uint32_t WorkAreaModel::recordAt(int row) const {
    if (row < 0 || row >= rowCount_) return 0;
    // Row 2100 is entry 52 of block 2. A result of 0 stands for a row without a record.
    const std::vector<std::uint32_t>& rows = block(row / kBlock);
    const auto i = static_cast<std::size_t>(row % kBlock);
    return i < rows.size() ? rows[i] : 0;
}

int WorkAreaModel::rowOf(std::uint32_t recno) {
    if (recno == 0) return -1;
    const auto rowIn = [recno](int b, const std::vector<std::uint32_t>& rows) {
        const auto it = std::ranges::find(rows, recno);
        return it == rows.end() ? -1 : b * kBlock + static_cast<int>(it - rows.begin());
    };
    // The kept blocks first, then the others walked again, then the rows not walked yet.
    for (const auto& [b, rows] : blocks_) {
        if (const int row = rowIn(b, rows); row >= 0) return row;
    }
    // Goes by anchor number and not over blocks_, because block() may add and drop entries in that
    // map during the loop.
    for (int b = 0; b < static_cast<int>(anchors_.size()) && !failed_; ++b) {
        if (blocks_.contains(b)) continue;
        if (const int row = rowIn(b, block(b)); row >= 0) return row;
    }
    while (!complete_ && !failed_) {
        // Each round doubles the known rows (64, 128, 256 and so on), so a distant record takes
        // few walks. The new rows stay in the model.
        if (const int row = walk(std::max(kBatch, rowCount_), recno); row >= 0) return row;
    }
    return -1;
}

// Emits no signal, so it must be called between beginResetModel and endResetModel. The callers set
// complete_ themselves.
void WorkAreaModel::forgetRows() {
    rowCount_ = 0;
    lastRecno_ = 0;
    anchors_.clear();
    blocks_.clear();
    cache_.clear();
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
    forgetRows();
    complete_ = false;
    failed_ = false;
    endResetModel();
    // walk announces inserted rows, which must not happen inside a reset, so it comes after
    // endResetModel.
    walk(kBatch);
}

void WorkAreaModel::checkNotReplaced() const {
    const std::string& path = area().table().path();
    // A new file under the same path has another device or inode number, and a file that has
    // vanished has no identity at all; both differ from what the constructor saw.
    if (identityOf(path) != identity_) {
        throw xbase::Error(xbase::err::kTableCorrupted,
                           "Tabelle wurde von einem anderen Programm neu geschrieben: " + path);
    }
}

bool WorkAreaModel::refresh() {
    // Taken before forgetRows sets the count to 0. With 300 rows known, 300 are walked again
    // below; with 10, a full batch of 64.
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
        // The rows are removed before the error is reported, so the sink already finds an empty
        // model.
        beginResetModel();
        forgetRows();
        complete_ = true;
        endResetModel();
        fail(e);
        return false;
    }
    beginResetModel();
    forgetRows();
    complete_ = false;
    endResetModel();
    walk(std::max(known, kBatch));
    return !failed_;
}

void WorkAreaModel::fail(const xbase::Error& error) const {
    if (failed_) return;
    // Set before the sink runs, so a sink that makes the grid read again gets no second report.
    // The flag is mutable because const readers such as rowValues fail too.
    failed_ = true;
    if (sink_) {
        sink_(error);
    } else {
        std::fprintf(stderr, "Fehler %d: %s\n", error.number(), error.what());
    }
}

}  // namespace portiva
