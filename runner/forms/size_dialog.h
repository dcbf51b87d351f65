// The size selection: `GroeBox`, a modal dialog holding a `cSizeGrid` over the size scales.
//
// `cSizeGrid` is a 16-column read-only grid over `progrsch`: column 1 " Gr.Schl." (the scale
// key, 48 pixels, not selectable), columns 2 … 16 " Gr. 1" … " Gr.15" showing the size texts
// (characters 5–9) of `gr1` … `gr15` (45 pixels each).
//
// `GroeBox` (771 x 135, always on top, caption "Größe auswählen" or the title given) takes its
// `groesse` from the caller's variable `groesse` (a variable of the runner's session). The grid
// starts at the first scale with the first size cell current; when the caller's size belongs
// to an existing scale, the cell of that size becomes current. Moving to a size cell sets
// `groesse` to the cell's full 9-character size value. Enter writes `groesse` to the caller's
// variable and closes the dialog when it has a size text and belongs to the scale of the
// current row, and does nothing otherwise; a double click on a size cell does the same for
// that cell; Escape closes without writing. The scales are opened shared and read-only when
// not open, and closed again with the dialog. GUI thread only.
#pragma once

#include "runner/forms/base_forms.h"
#include "runner/forms/basegrid.h"

namespace portiva {

class cSizeGrid : public gridN<16> {
    Q_OBJECT

  public:
    explicit cSizeGrid(FormContext& context, QWidget* parent = nullptr);
    // Shows the scales of `progrsch` (which must be open).
    bool showScales();
    // The full size value of a size cell (column 2 … 16) of the current record.
    std::string sizeAt(int column) const;

  protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
};

class GroeBox : public modalform {
    Q_OBJECT

  public:
    explicit GroeBox(FormContext& context, QWidget* parent = nullptr, const QString& title = {});
    ~GroeBox() override;

    std::string groesse;
    cSizeGrid* grid() const { return grid_; }
    // Enter: true when the size was taken and the dialog closed.
    bool takeSize();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void startAtCallersSize();
    cSizeGrid* grid_;
    bool openedScales_ = false;
};

}  // namespace portiva
