// The radio group `TRadioGroup`: a captioned frame of exclusive choices laid out in columns.
//
// The choices are radio buttons numbered from 0 in the order given, filled row by row into the
// given number of columns; `ItemIndex` is the checked one (-1 for none). The group owns its
// buttons through Qt's parent ownership. GUI thread only.
#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

namespace plenvo {

class TRadioGroup : public QGroupBox {
    Q_OBJECT
  public:
    TRadioGroup(const QString& caption, const QStringList& items, int columns,
                QWidget* parent = nullptr);

    int ItemIndex() const { return buttons_.checkedId(); }
    void setItemIndex(int index);
    // The button of one choice, for tests and layout.
    QAbstractButton* item(int index) const { return buttons_.button(index); }
    int count() const { return static_cast<int>(buttons_.buttons().size()); }

  private:
    QButtonGroup buttons_;
};

}  // namespace plenvo
