// A table model over a work area, for every grid of the form classes.
//
// Rows are the records of the area as its navigation sees them: in its current order (index
// tag or record order), with its filter, deleted records hidden as the session says. They are
// read lazily: the model walks the order a batch at a time as a view asks for more rows
// (`canFetchMore`/`fetchMore`). Of the rows walked it keeps the record number of every
// 1024th (an anchor) and the record numbers of a few blocks of 1024 rows around the rows in
// use; a block that is not kept is walked again from its anchor when it is needed. It reads
// the values of the rows that are shown, a window of them cached. So memory stays flat however
// far a view scrolls (4 bytes per 1024 rows); the table is never read whole; `rowOf` walks
// only as far as the record asked for.
//
// The area's record pointer is the form's: the model puts it back after every walk or read.
// Columns are a field name or an expression over the area's record, with a header caption;
// a header also keeps the colour and font a sortable header row gives it.
//
// `refresh` follows what other processes did: appended records become further rows, changed
// ones show their new values, the rows are walked again as far as they were known. A table
// that another program packed or zapped under the open grid (fewer records than before, or the
// file replaced by a new one) fails the refresh with the engine's error, which goes to the
// error sink; the model then shows no rows until `reload`. Errors while a view reads rows go
// to the sink too (once, until the next reload); a Qt view never sees an exception.
// GUI thread only; the session and the area must outlive the model.
#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "xbase/base/error.h"
#include "xbase/expr/expr_compiled.h"

namespace xbase {
class Session;
class WorkArea;
}  // namespace xbase

namespace portiva {

// Makes an area the session's current one while the object lives, for evaluating expressions
// over that area's record.
class AreaAsCurrent {
  public:
    AreaAsCurrent(xbase::Session& session, int area);
    ~AreaAsCurrent();
    AreaAsCurrent(const AreaAsCurrent&) = delete;
    AreaAsCurrent& operator=(const AreaAsCurrent&) = delete;

  private:
    xbase::Session& session_;
    int previous_;
};

struct GridColumn {
    QString header;
    std::string source;  // a field name or an expression over the area's record
};

class WorkAreaModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    using ErrorSink = std::function<void(const xbase::Error& error)>;
    static constexpr int kBatch = 64;
    static constexpr int kBlock = 1024;  // rows per anchor and per kept block

    // Throws the engine's error when the alias is not open or a column is neither a field nor
    // an expression that can be evaluated on the area's record.
    WorkAreaModel(xbase::Session& session, std::string alias, std::vector<GridColumn> columns,
                  QObject* parent = nullptr);
    ~WorkAreaModel() override;

    // The error the constructor would throw for this source; nothing when it can be shown.
    static std::optional<xbase::Error> sourceError(xbase::Session& session,
                                                   const std::string& alias,
                                                   const std::vector<GridColumn>& columns);

    const std::string& alias() const { return alias_; }
    xbase::WorkArea& area() const;
    void setErrorSink(ErrorSink sink) { sink_ = std::move(sink); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;

    // The record of a row; 0 outside the rows walked so far.
    std::uint32_t recordAt(int row) const;
    // The row of a record, walking the order as far as needed; -1 when it is not visible.
    int rowOf(std::uint32_t recno);
    // The row of the area's current record (-1 at the end of file or when not visible).
    int currentRow();
    // Walks the rows anew from the top of the area's order (after an order, filter or seek).
    void reload();
    // Follows other processes' appends and changes; false when the table can no longer be
    // shown (its error went to the sink).
    bool refresh();
    bool failed() const { return failed_; }
    // The records read for their values since the model was made (for benchmarks).
    std::uint64_t recordsRead() const { return recordsRead_; }

  private:
    struct FileIdentity {
        unsigned long long device = 0, inode = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    struct Column {
        QString header;
        int field = -1;                         // a field of the area, or
        std::optional<xbase::Expression> expr;  // an expression
    };
    static std::optional<FileIdentity> identityOf(const std::string& path);
    // The columns over the area; throws the engine's error for a column that cannot be shown.
    static std::vector<Column> makeColumns(xbase::Session& session, xbase::WorkArea& area,
                                           std::vector<GridColumn> columns);
    static xbase::WorkArea& areaOf(xbase::Session& session, const std::string& alias);
    // Walks up to `count` further rows; stops early at the record `target` (when not 0) and
    // answers its row, -1 when it was not met.
    int walk(int count, std::uint32_t target = 0);
    // The record numbers of block b: rows b * kBlock up to the next block or the last row
    // walked; walked again from the block's anchor when not kept (empty when that fails).
    const std::vector<std::uint32_t>& block(int b) const;
    // Keeps a block, dropping the kept one furthest away when the window is full.
    std::vector<std::uint32_t>& keepBlock(int b, std::vector<std::uint32_t> rows) const;
    void forgetRows();
    const std::vector<QString>& rowValues(int row) const;
    void fail(const xbase::Error& error) const;
    void checkNotReplaced() const;

    xbase::Session& session_;
    std::string alias_;
    std::vector<Column> columns_;
    int rowCount_ = 0;
    std::uint32_t lastRecno_ = 0;         // the record of the last row walked
    std::vector<std::uint32_t> anchors_;  // the record of row b * kBlock
    mutable std::map<int, std::vector<std::uint32_t>> blocks_;
    bool complete_ = false;
    mutable bool failed_ = false;
    std::uint32_t knownCount_ = 0;
    std::optional<FileIdentity> identity_;
    std::map<std::pair<int, int>, QVariant> headerRoles_;  // (section, role): colour, font
    mutable std::unordered_map<int, std::vector<QString>> cache_;
    mutable std::uint64_t recordsRead_ = 0;
    ErrorSink sink_;
};

}  // namespace portiva
