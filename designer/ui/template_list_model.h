// The list view's model: the template table of the store as a read-only grid.
//
// One row per element record, one column per column of the table, titled with the column names;
// numbers and texts as they are stored, blobs as their size, nulls empty. The model reads the live
// table; whoever changes the table while the list is shown calls `refresh`. Choosing a row in the
// view makes that record the store's current one (`setCurrentRecord`), as a grid bound to the
// table does. The model borrows the store, which outlives it. GUI thread only.
#pragma once

#include <QAbstractTableModel>

namespace plenvo {

class TDataServer;

class TemplateListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit TemplateListModel(TDataServer& store, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void refresh();
    // Moves the store's cursor to the record of a row.
    void setCurrentRecord(int row);

  private:
    TDataServer& store_;
};

}  // namespace plenvo
