// `BrowSumBox`: a read-only, right-aligned total under one column of the parent's grid
// `datagrid`.
//
// `place` puts it 5 pixels below the grid; its left edge is the grid's left edge plus `ofs`
// plus, for each column before `pos`, that column's width plus 1, less `ext`; its width is the
// column's width plus `ext`. It places itself when first shown.
#pragma once

#include <QLineEdit>

namespace portiva {

struct FormContext;
class basegrid;

class BrowSumBox : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(int pos MEMBER pos)
    Q_PROPERTY(int ofs MEMBER ofs)
    Q_PROPERTY(int ext MEMBER ext)

  public:
    // With a column and an offset as the class is created with them.
    BrowSumBox(FormContext& context, QWidget* parent = nullptr, int column = 1, int offset = 1);

    int pos = 1;
    int ofs = 1;
    int ext = 0;

    // Under the column of grid (the parent's `datagrid` when null); false without a grid.
    bool place(basegrid* grid = nullptr);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    bool placed_ = false;
};

}  // namespace portiva
