// `basegrid` and `grid01` … `grid20`: the plain grids of the forms, over a work area.
//
// A grid without header or row sizing, header height 25, read-only, with a vertical scroll
// bar; `gridNN` is a `basegrid` of NN columns (`grid02`, `grid03`, `grid09` … `grid12` with a
// header height of 27, `grid10` with both grid lines). The rows come from a `WorkAreaModel`
// over the alias given to `setRecordSource`: the grid's current row is the area's current
// record (moving in the grid moves the record pointer; `showCurrentRecord` follows a pointer
// moved by code). `curcolumn` is the current column (from 1), kept when assigned.
//
// A column may have an incremental-search box (`ingrid`, `setColumnBox`): the grid hands it the
// keys typed in that column and a double-click on it, and tells it when the column gets and
// loses the focus (the grid having the focus with that column current).
//
// In a form file the record source is the properties `recordsource` (an alias the form's code
// opened), `columnsources` ("identnr;artikelnr": fields or expressions) and `columnheaders`
// (" IdentNr; ArtikelNr"); the form checks them when it is created (an alias that is not open or
// a column that cannot be shown refuses the form, bound_control.h) and the grid binds them when
// first shown.
//
// `columnenter` is the hook that a form's grid overrides (Enter or a double-click in a column
// box, ingrid.h); here it only emits `columnEntered`. Errors of the table (a grid over a table
// that another program packed) go to the global handler through the form context.
//
// For the classes built on it (IdInpGrid, ArtInpGrid, cSizeGrid): make one with the column
// count, call `setRecordSource`, react to `columnEntered` or override `columnenter`, and use
// `tableModel()` for the record of a row.
#pragma once

#include <QPointer>
#include <QTableView>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runner/forms/bound_control.h"
#include "runner/forms/work_area_model.h"

namespace portiva {

struct FormContext;
class ingrid;

class basegrid : public QTableView, public BoundControl {
    Q_OBJECT
    Q_PROPERTY(int curcolumn READ curcolumn WRITE setCurcolumn)
    Q_PROPERTY(int headerheight READ headerHeight WRITE setHeaderHeight)
    Q_PROPERTY(QString recordsource MEMBER sourceAlias_)
    Q_PROPERTY(QString columnsources MEMBER columnSources_)
    Q_PROPERTY(QString columnheaders MEMBER columnHeaders_)

  public:
    // columns: the grid's fixed column count (0: as many as the record source has);
    // bothLines: horizontal and vertical grid lines drawn solid.
    basegrid(FormContext& context, QWidget* parent = nullptr, int columns = 0,
             int headerHeight = 25, bool bothLines = false);
    ~basegrid() override;

    FormContext& context() const { return context_; }
    int fixedColumns() const { return fixed_; }

    // The records of the area `alias` in its order and filter, in these columns (for a grid
    // of fixed column count the first ones; without any, the table's first fields). False
    // when the alias is not open or a column does not parse: the error went to the handler.
    bool setRecordSource(const std::string& alias, std::vector<GridColumn> columns = {});
    WorkAreaModel* tableModel() const { return model_.get(); }
    const std::string& recordSource() const;

    int curcolumn() const { return curcolumn_; }
    void setCurcolumn(int column);
    int headerHeight() const;
    void setHeaderHeight(int height);

    // Selects the row of the area's current record (after a seek or an order change).
    void showCurrentRecord();
    // Walks the rows anew from the top of the area's order and shows the current record.
    void reloadRows();
    // Follows other processes' changes; false when the table can no longer be shown.
    bool refreshRows();

    // The search box of a column (from 1), or nullptr.
    void setColumnBox(int column, ingrid* box);
    ingrid* columnBox(int column) const;

    virtual void columnenter(int column);

    std::optional<xbase::Error> bindingError() const override;

  signals:
    void columnEntered(int column);

  protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reportError(const xbase::Error& error, const char* method) const;

  private:
    // The columns of the form file's properties.
    std::vector<GridColumn> propertyColumns() const;
    // Tells the boxes which column has the focus now.
    void moveBoxFocus();

    FormContext& context_;
    int fixed_;
    int curcolumn_ = 1;
    bool following_ = false;
    std::unique_ptr<WorkAreaModel> model_;
    QString sourceAlias_, columnSources_, columnHeaders_;
    std::map<int, QPointer<ingrid>> boxes_;
    QPointer<ingrid> focusedBox_;
};

// A grid of a fixed column count with the family's header height (27 for 2, 3 and 9 … 12
// columns, else 25) and grid lines (both solid for 10), for classes built on it (cSizeGrid).
template <int Columns>
class gridN : public basegrid {
  public:
    static constexpr bool kTall = Columns == 2 || Columns == 3 || (Columns >= 9 && Columns <= 12);
    explicit gridN(FormContext& context, QWidget* parent = nullptr)
        : basegrid(context, parent, Columns, kTall ? 27 : 25, Columns == 10) {}
};

// gridNN: the column counts, header heights and grid lines of the family, one class each, so
// that form files and Qt Designer know each by its own name.
#define PORTIVA_GRID_CLASS(Name, Columns)                              \
    class Name : public gridN<Columns> {                               \
        Q_OBJECT                                                       \
      public:                                                          \
        explicit Name(FormContext& context, QWidget* parent = nullptr) \
            : gridN<Columns>(context, parent) {}                       \
    };
PORTIVA_GRID_CLASS(grid01, 1)
PORTIVA_GRID_CLASS(grid02, 2)
PORTIVA_GRID_CLASS(grid03, 3)
PORTIVA_GRID_CLASS(grid04, 4)
PORTIVA_GRID_CLASS(grid05, 5)
PORTIVA_GRID_CLASS(grid06, 6)
PORTIVA_GRID_CLASS(grid07, 7)
PORTIVA_GRID_CLASS(grid08, 8)
PORTIVA_GRID_CLASS(grid09, 9)
PORTIVA_GRID_CLASS(grid10, 10)
PORTIVA_GRID_CLASS(grid11, 11)
PORTIVA_GRID_CLASS(grid12, 12)
PORTIVA_GRID_CLASS(grid13, 13)
PORTIVA_GRID_CLASS(grid14, 14)
PORTIVA_GRID_CLASS(grid15, 15)
PORTIVA_GRID_CLASS(grid16, 16)
PORTIVA_GRID_CLASS(grid17, 17)
PORTIVA_GRID_CLASS(grid18, 18)
PORTIVA_GRID_CLASS(grid19, 19)
PORTIVA_GRID_CLASS(grid20, 20)
#undef PORTIVA_GRID_CLASS

}  // namespace portiva
