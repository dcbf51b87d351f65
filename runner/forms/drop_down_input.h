// `DropDownInput`: what the identifier and article inputs share — a text box, a button and a
// drop-down grid over a table of the runner's session.
//
// The table is used when it is open and opened shared (read-only, under the given tag) when it
// is not; the control keeps it open while it lives and does not close a table it found open.
// The grid is a `basegrid` whose current row is the table's current record. `openList` shows
// the grid (below the text box, or above it with `gridabove`), brings the control to the
// front and focuses the grid's first column; `closeList` hides it and shrinks the control
// again. When the focus leaves the control entirely the list closes. `Valid` is the hook a
// form overrides (or fills in through `validHook`) to act on a chosen value; it returns
// whether the value is accepted. Errors of the table and of `Valid` go to the global handler
// (a key, click or choice that met one is consumed). GUI thread only.
#pragma once

#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runner/forms/work_area_model.h"

class QLineEdit;
class QToolButton;

namespace xbase {
class WorkArea;
}

namespace portiva {

struct FormContext;
class basegrid;

// The search of the lists: a key within `interval` of the previous one extends the search
// text, any later key starts it anew. Times come from the form context's clock.
class PrefixSearch {
  public:
    explicit PrefixSearch(std::chrono::milliseconds interval) : interval_(interval) {}
    // The search text after this key at time `now`.
    const QString& key(QChar c, std::chrono::steady_clock::time_point now);
    const QString& text() const { return text_; }
    std::optional<std::chrono::steady_clock::time_point> last() const { return last_; }

  private:
    std::chrono::milliseconds interval_;
    QString text_;
    std::optional<std::chrono::steady_clock::time_point> last_;
};

class DropDownInput : public QWidget {
    Q_OBJECT

  public:
    ~DropDownInput() override;

    QLineEdit* textBox() const { return box_; }
    QToolButton* listButton() const { return button_; }
    basegrid* list() const { return grid_; }
    bool popupopen() const { return open_; }
    bool gridabove = false;

    std::function<bool()> validHook;
    virtual bool Valid() { return validHook ? validHook() : true; }

    void openList();
    void closeList();
    virtual void toggleList() { open_ ? closeList() : openList(); }
    // The table of the list; nullptr when it cannot be opened (the error went to the handler).
    xbase::WorkArea* table() const;

  protected:
    struct Shape {
        std::string table;
        std::string tag;
        int boxWidth;
        int boxLength;  // characters
        std::vector<GridColumn> columns;
        std::vector<int> widths;
    };
    DropDownInput(FormContext& context, QWidget* parent, Shape shape);
    FormContext& context() const { return context_; }
    const std::string& tableName() const { return shape_.table; }
    // Another table for the list, before the list was first opened.
    void setTableName(std::string name) {
        if (!grid_) shape_.table = std::move(name);
    }
    // The value of a field of the table's current record, trimmed.
    std::string currentField(const char* field) const;
    // Moves the list to the first row whose first column begins with the text (without regard
    // to case); stays when there is none. False when nothing matched.
    bool moveToPrefix(const QString& text);
    // A search key of the list (digits and letters without Ctrl or Alt): extends or restarts
    // the search and moves the list; false for any other key.
    bool searchWith(const QKeyEvent& event, PrefixSearch& search);
    // Keys of the text box and of the list; true consumes the key.
    virtual bool boxKey(QKeyEvent* event);
    virtual bool listKey(QKeyEvent* event);
    virtual void listClicked(const QModelIndex&) {}
    virtual void listDoubleClicked(const QModelIndex&) {}
    // The focus left the control.
    virtual void focusLeft();
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool contains(const QWidget* w) const;

  protected:
    // Opens the table and makes the grid, once.
    void ensureList();
    // Runs `Valid`. An error in it goes to the global handler and the value counts as
    // accepted: the steps after the failing one go on.
    bool runValid();
    // Runs a step of an event; an error in it goes to the global handler. False after an error.
    bool guarded(const char* event, const std::function<void()>& step);

  private:
    void layoutParts();

    FormContext& context_;
    Shape shape_;
    QLineEdit* box_;
    QToolButton* button_;
    basegrid* grid_ = nullptr;
    bool open_ = false;
    bool openedTable_ = false;
    QPoint restPosition_;
};

// Keys 48–57 and 65–122: what the lists search with.
bool isSearchKey(const QString& text);

}  // namespace portiva
