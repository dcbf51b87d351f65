// The filter panels of the report forms: `cwFil` (branches), `cwWar` (product groups), `cwLie`
// (suppliers), `cwKol` (collections) and `cwAus` (sale period), on `cwInp`.
//
// `cwInp` is a light yellow panel of 560 x 44 pixels with the filter condition `cfilterexpr`
// (an expression text of the table engine, as the range filters make it) and its display text
// `cfiltertext`. A code panel holds a label, one or more `cwFilterBox`es bound to the
// process-wide filter inputs, and an "Alle" button that clears them. `CheckFilter` copies the
// inputs into the panel and applies the rules of the matching range filter (branches,
// product groups, suppliers) with the same texts and messages; only the panel's condition and
// text are written, the process-wide outputs stay as they were. `cwKol` joins up to four
// collections like the collection filter but separates the codes of its text by ", ".
// `cwAus` builds a condition on the sale date `ausgang` from its two date boxes:
//   neither: ".T.", "Gesamtzeit"; from only: "ab " + date; to only: "bis " + date;
//   both: "vom " + from + " bis " + to, and "Falscher Datumsbereich!" (60 seconds in the
//   status window) with the result false when from lies after to.
// Dates in the condition are date literals, in the text the process's date format.
// GUI thread only.
#pragma once

#include <QDate>
#include <QFrame>
#include <string>
#include <vector>

#include "runner/core/runner_globals.h"
#include "runner/forms/code_boxes.h"

class QLabel;
class QPushButton;

namespace portiva {

struct FormContext;
class DateBox;
class RunnerContext;

class cwInp : public QFrame {
    Q_OBJECT

  public:
    explicit cwInp(FormContext& context, QWidget* parent = nullptr);

    std::string cfilterexpr = ".T.";
    std::string cfiltertext;

    virtual bool CheckFilter(bool canempty = false) = 0;
    QPushButton* clearButton() const { return clear_; }

  protected:
    FormContext& context() const { return context_; }
    QLabel* addLabel(const QString& text, int x, int width);
    void addClearButton(const QString& caption, const QString& tip, int x);
    virtual void clearInputs() = 0;

  private:
    FormContext& context_;
    QPushButton* clear_ = nullptr;
};

// A panel of code boxes bound to process-wide inputs.
class CodePanel : public cwInp {
    Q_OBJECT

  public:
    cwFilterBox* box(int number) const { return boxes_.at(number - 1); }

  protected:
    CodePanel(FormContext& context, QWidget* parent, const char* table, int length);
    cwFilterBox* addBox(std::string* input, int x, int width);
    void clearInputs() override;

  private:
    std::vector<cwFilterBox*> boxes_;
    std::vector<std::string*> inputs_;
    std::vector<ArrayDat::Row> rows_;
    int length_;
};

using FilterValue = std::string RangeFilters::*;

// What makes a panel of a code range: its table, label, inputs, outputs and range filter.
struct RangePanelKind {
    const char* name;
    const char* table;
    const char* label;
    int labelWidth;
    FilterValue from, to;         // the process-wide inputs
    FilterValue condition, text;  // what the range filter writes
    const char* tip;
    bool (*apply)(RunnerContext& ctx, bool canEmpty);
};
extern const RangePanelKind kBranches, kProductGroups, kSuppliers;

// A from/to panel of one code range.
class RangePanel : public CodePanel {
    Q_OBJECT

  public:
    RangePanel(FormContext& context, QWidget* parent, const RangePanelKind& kind);
    std::string von = "   ", bis = "   ";  // the inputs as the last check took them
    bool CheckFilter(bool canempty = false) override;

  private:
    const RangePanelKind& kind_;
};

// Branches ("Filiale von:", numeric comparison), product groups and suppliers.
class cwFil : public RangePanel {
    Q_OBJECT
  public:
    explicit cwFil(FormContext& context, QWidget* parent = nullptr)
        : RangePanel(context, parent, kBranches) {}
};

class cwWar : public RangePanel {
    Q_OBJECT
  public:
    explicit cwWar(FormContext& context, QWidget* parent = nullptr)
        : RangePanel(context, parent, kProductGroups) {}
};

class cwLie : public RangePanel {
    Q_OBJECT
  public:
    explicit cwLie(FormContext& context, QWidget* parent = nullptr)
        : RangePanel(context, parent, kSuppliers) {}
};

class cwKol : public CodePanel {
    Q_OBJECT

  public:
    explicit cwKol(FormContext& context, QWidget* parent = nullptr);
    std::string koll1 = "  ", koll2 = "  ", koll3 = "  ", koll4 = "  ";
    bool CheckFilter(bool canempty = false) override;
};

class cwAus : public cwInp {
    Q_OBJECT

  public:
    explicit cwAus(FormContext& context, QWidget* parent = nullptr);

    QDate date1, date2;            // the period; null: open
    QDate alltimemin, alltimemax;  // what "Gesamtzeit" sets
    bool CheckFilter(bool canempty = false) override;
    DateBox* fromBox() const { return from_; }
    DateBox* toBox() const { return to_; }

  protected:
    void clearInputs() override;

  private:
    DateBox* from_;
    DateBox* to_;
};

}  // namespace portiva
