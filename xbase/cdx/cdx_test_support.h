// Helpers shared by the index tests: a table with a structural index in a private folder,
// records set by field name, and an order walk as (key text, record number) pairs. The index
// runs in its check mode: edited node pages are compared with their full encoding.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "xbase/cdx/cdx_index.h"
#include "xbase/cdx/cdx_order.h"
#include "xbase/functions/functions.h"
#include "xbase/session/test_support.h"
#include "xbase/table/field_list.h"
#include "xbase/table/table.h"

namespace xbase::testing {

class CdxFixture : public TempDir {
  protected:
    using Values = std::vector<std::pair<std::string, Value>>;

    void makeTable(const std::string& fields, const std::string& name = "items.dbf") {
        tablePath_ = path(name);
        Table::create(fs_, tablePath_, parseFieldList(fields));
        reopen(Access::Exclusive, true);
    }
    void reopen(Access access, bool create = false) {
        index_.reset();
        table_.reset();
        table_ = Table::open(fs_, tablePath_, access, std::chrono::milliseconds(2000));
        index_ = create ? CdxIndex::openOrCreate(fs_, *table_, *functions_)
                        : CdxIndex::openStructural(fs_, *table_, *functions_);
        // Every page kept up to date by its edits is compared with the node's full encoding.
        if (index_) index_->file().setEncodingCheck(true);
    }
    std::string record(const Values& values) {
        std::string rec = table_->blankRecord();
        for (const auto& [name, v] : values)
            table_->setValue(rec, *table_->structure().find(name), v);
        return rec;
    }
    std::uint32_t add(const Values& values) { return table_->append(record(values)); }
    void change(std::uint32_t recno, const Values& values) {
        std::string rec;
        table_->readRecord(recno, rec);
        for (const auto& [name, v] : values)
            table_->setValue(rec, *table_->structure().find(name), v);
        table_->writeRecord(recno, rec);
    }
    void setDeleted(std::uint32_t recno, bool deleted) {
        std::string rec;
        table_->readRecord(recno, rec);
        rec[0] = deleted ? '*' : ' ';
        table_->writeRecord(recno, rec);
    }
    // Every entry in the tag's order: (raw key, record number).
    std::vector<std::pair<std::string, std::uint32_t>> walk(const std::string& tag) {
        CdxOrder order(*index_, index_->requireTag(tag));
        std::vector<std::pair<std::string, std::uint32_t>> out;
        for (std::uint32_t r = order.first(); r != 0; r = order.next(r))
            out.emplace_back(std::string(order.currentKey()), r);
        return out;
    }

    PosixFileSystem fs_;
    std::unique_ptr<FunctionRegistry> functions_ = makeBuiltinRegistry();
    std::string tablePath_;
    std::unique_ptr<Table> table_;
    std::unique_ptr<CdxIndex> index_;
};

}  // namespace xbase::testing
