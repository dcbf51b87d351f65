// `BrowTitle`, `cBrwHead` and `cHeadLin`: the sortable header row over a grid.
//
// `BrowTitle` lies over the header row of its parent's grid `datagrid` (or the grid given to
// `setGrid`) and puts a transparent `cBrwHead` over each column header (all columns, or the
// first `columncount`), each as wide as its column but never beyond the grid's width less
// 29 pixels, with the grid's line width between them. Columns can then neither be resized nor
// moved. The header of the sorted column `curhead` has the colour `selcolor`, bold with
// `setbold`.
//
// A click on a head (or `Set_Column`) activates the cell of its column in the current row;
// when the head has a sort tag and is not the sorted column already, the old header gets the
// title's colour back and its column box (`ingrid`) is switched off, the new one gets
// `selcolor` and its box is switched on; `noldrecno` keeps the record number, the table is
// ordered by the head's tag (`cursort`), goes to its first record (last with `gotobottom`)
// and the grid shows it. A head without a column number does nothing.
//
// In a form file the tags come as the property `sorts` ("IDENTNR;ARTIKELNR;" — one per column,
// empty: not sortable).
#pragma once

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <string>
#include <vector>

namespace portiva {

struct FormContext;
class basegrid;
class BrowTitle;

class cBrwHead : public QLabel {
    Q_OBJECT

  public:
    cBrwHead(FormContext& context, QWidget* parent = nullptr);

    std::string sort;  // index tag of the column; empty: not sortable
    int pos = 0;       // column number, from 1
    bool gotobottom = false;

    // What a click does.
    void click();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class BrowTitle : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int curhead MEMBER curhead)
    Q_PROPERTY(QColor selcolor MEMBER selcolor)
    Q_PROPERTY(bool setbold MEMBER setbold)
    Q_PROPERTY(int columncount MEMBER columncount)
    Q_PROPERTY(QString sorts READ sorts WRITE setSorts)

  public:
    BrowTitle(FormContext& context, QWidget* parent = nullptr);

    int curhead = 0;
    std::string cursort;
    std::string curdbf;  // empty: the grid's record source
    QColor selcolor = QColor(255, 255, 192);
    bool setbold = false;
    int columncount = 0;
    std::uint32_t noldrecno = 0;

    // Lays the heads over the grid's header (done when first shown with the parent's
    // `datagrid`); again after the grid's columns changed.
    void setGrid(basegrid* grid);
    basegrid* grid() const { return grid_; }
    cBrwHead* head(int pos) const;
    int headCount() const { return static_cast<int>(heads_.size()); }

    // A click on head n, when it exists.
    void Set_Column(int n);
    // Redraws the parent and its grid.
    void GridRefresh();

    // Step 3 and 4 of a head's click (cBrwHead::click).
    void sortBy(cBrwHead& head);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QString sorts() const;
    void setSorts(const QString& tags);
    void markHeader(int pos, bool selected);

    FormContext& context_;
    QPointer<basegrid> grid_;
    std::vector<cBrwHead*> heads_;
    QStringList sorts_;
};

// A one-pixel separator line for header rows.
class cHeadLin : public QFrame {
    Q_OBJECT

  public:
    cHeadLin(FormContext& context, QWidget* parent = nullptr);
};

}  // namespace portiva
