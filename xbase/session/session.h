// Public header of the table engine.
//
// A session: a set of work areas with its own settings and variables.
//
// The session owns its work areas (each owning its table), its memory variables and, unless
// it borrows one, the function registry its expressions call. It is the evaluation context
// of expressions run against its tables: names resolve to fields of the current area,
// `alias.field` to fields of other areas, `m.name` and unknown plain names to variables.
// Settings (deleted hidden, exact comparison, retry time, multiple locks, decimals, date
// format) start as the runner's environment needs them and apply to every area of this
// session only. A session is used by one thread at a time; two sessions share nothing but
// the files, and see each other's locks like two processes would.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/expr/eval_context.h"
#include "xbase/file/file.h"
#include "xbase/file/lock_settings.h"
#include "xbase/functions/functions.h"
#include "xbase/session/work_area.h"
#include "xbase/table/table.h"

namespace xbase {

class Database;

// The lock settings (retry time, multiple locks) are the base: every table of the session
// reads them from here at each lock attempt.
struct SessionSettings : LockSettings {
    EvalSettings eval;          // exact off, decimals 2, date format, century
    bool deletedHidden = true;  // deleted records are invisible to navigation
    bool nearSeek = false;
};

class Session : public EvalContext {
  public:
    // fs: the file access to use (a fresh PosixFileSystem when null). functions: the registry
    // expressions call (borrowed); without one, the session owns one with the built-ins.
    explicit Session(std::unique_ptr<FileSystem> fs = nullptr,
                     const FunctionRegistry* functions = nullptr);
    ~Session() override;

    SessionSettings& settings() { return settings_; }
    FileSystem& fileSystem() { return *fs_; }

    // Opens a table in the lowest free work area and makes it current. The alias defaults to
    // the file's base name; error 24 when it is taken.
    WorkArea& use(const std::string& path, std::string alias = {}, Access access = Access::Shared);
    // The area of an alias (case-insensitive) or number; nullptr when none.
    WorkArea* area(std::string_view alias);
    WorkArea* area(int number);
    // The current area; error 52 when no table is open in it.
    WorkArea& current();
    int currentNumber() const { return current_; }
    void select(std::string_view alias);  // error 13 when unknown
    void select(int number);
    // Makes number current without any check and returns the previous current number; for
    // evaluating an area's own expressions (filters) in its context.
    int swapCurrent(int number) {
        const int previous = current_;
        current_ = number;
        return previous;
    }
    void close(std::string_view alias);
    void closeAll();

    // Memory variables.
    void setVariable(std::string_view name, Value v);
    const Value* variable(std::string_view name) const;

    // Database container: create, open and make current, close.
    Database& createDatabase(const std::string& path);
    Database& openDatabase(const std::string& path);
    Database* currentDatabase() { return database_.get(); }
    void closeDatabase();

    // EvalContext.
    void resolveName(const NameRef& name, Value& out) override;
    const EvalSettings& settings() const override { return settings_.eval; }
    const FunctionRegistry& functions() const override { return *functions_; }
    Value workAreaQuery(AreaQuery query, const Value* area) override;
    // SEEK(key [, area [, tag]]) in the area's current order or in tag (a name or the
    // tag's number in the index, from 1), with the session's exact and near settings.
    bool seek(const Value& key, const Value* area, const Value* tag) override;

    // Changes whenever what a name means may have changed (areas opened, closed, selected).
    std::uint64_t stamp() const { return stamp_; }

  private:
    WorkArea* areaFor(const Value* area);
    bool resolveField(const NameRef& name, Value& out);

    std::unique_ptr<FileSystem> fs_;
    std::unique_ptr<FunctionRegistry> ownFunctions_;
    const FunctionRegistry* functions_;
    SessionSettings settings_;
    std::vector<std::unique_ptr<WorkArea>> areas_;  // index = area number − 1
    int current_ = 1;
    std::map<std::string, Value, std::less<>> variables_;
    std::unique_ptr<Database> database_;
    std::uint64_t stamp_ = freshStamp(this);  // never the stamp of an earlier session here
};

}  // namespace xbase
