// Records from a DBF table, as a record source: the database source of the
// designer and the batch printer's records from a table file.
//
// The table is opened read-only through the table engine in a session of its own, under its
// file's base name as alias (so an expression may name fields plainly or as `alias.field`);
// deleted records are skipped, and an optional FOR condition hides the records it does not
// accept. First and next move through the visible records in record order; the end test answers
// true once next has moved past the last visible record (or when there is none), the engine's
// end of file, so the print run, which asks before every sheet, still starts a sheet with the
// last record. An expression is evaluated by the engine against the
// current record (fields, variables, functions) and shown as the engine's display text, with
// texts converted from the table's Windows-1252 and numbers written with the regional decimal
// separator (`labelDecimalPoint`); an expression that does not parse or cannot be evaluated
// stands for itself, its own text. Parsed expressions are cached by text.
//
// The table is the template's data whatever its file is called: a name `alias.field` whose alias
// is no table of the session is looked up as a field of the table, so a template written for
// `artikel.vkpreis` prints the prices of a table in `lager.dbf`.
//
// A failure of navigation (a file error, a FOR condition that fails on a record) ends the
// records: first and next answer false and the end test true, and `lastError` keeps the reason
// (with the table's path) for the caller to report.
//
// The provider owns its session and table; the file is held open (shared by other readers and
// writers, who may append while it is open) until the provider is destroyed. Single-threaded.
#pragma once

#include <QChar>
#include <QString>
#include <memory>
#include <string>
#include <unordered_set>

#include "record_source.h"

namespace xbase {
class ExpressionCache;
class Session;
class WorkArea;
}  // namespace xbase

namespace plenvo {

// The decimal separator of numbers written for a label: the regional one, the German "," where
// the locale is C or POSIX (which name no region).
QChar labelDecimalPoint();

class DbfRecords : public RecordSource {
  public:
    DbfRecords();
    ~DbfRecords() override;
    DbfRecords(const DbfRecords&) = delete;
    DbfRecords& operator=(const DbfRecords&) = delete;

    // Opens the table read-only and positions before its first record; `forCondition` (empty:
    // every record) must parse and be a logical condition. False with a German reason in
    // `error` when the table cannot be opened or the condition fails on the first record.
    bool open(const QString& path, const QString& forCondition, QString* error);
    bool isOpen() const { return area_ != nullptr; }

    // The records the provider would deliver, counted by a walk through the table (the
    // position is kept).
    int visibleCount();
    // The reason the records ended early, empty when they ended normally.
    QString lastError() const override { return lastError_; }

    bool GetFirst() override;
    bool GetNext() override;
    bool GetEof() override;
    QString GetExpr(const QString& expression) override;
    // The expression parses and evaluates on the current record; otherwise `reason` holds the
    // engine's message.
    bool answers(const QString& expression, QString* reason) override;
    QStringList columnNames() const override;
    // The record number in the table, 0 at the end.
    long recordNumber() const override;

  private:
    // Runs a navigation step; false after an engine error, which is kept in lastError_.
    template <typename Step>
    bool navigate(Step&& step);

    std::unique_ptr<xbase::Session> session_;
    std::unique_ptr<xbase::ExpressionCache> cache_;
    std::unordered_set<std::string> unparsable_;
    xbase::WorkArea* area_ = nullptr;
    std::string scratch_;
    QString path_, lastError_;
};

}  // namespace plenvo
