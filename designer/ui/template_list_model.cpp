/*
 * Serves the store's table to a Qt view by reading it afresh on every call, with no copy of its
 * own. The row and column counts drop to zero while the store is inactive, and data and headerData
 * check against them before touching the table.
 */
#include "template_list_model.h"

#include "designer/model/data_server.h"

namespace plenvo {

TemplateListModel::TemplateListModel(TDataServer& store, QObject* parent)
    : QAbstractTableModel(parent), store_(store) {}

// A valid parent means a cell, and cells of a flat table have no children.
int TemplateListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !store_.IsActive()) return 0;
    return store_.ClientDataSet.recordCount();
}

int TemplateListModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() || !store_.IsActive()) return 0;
    return store_.ClientDataSet.columns().size();
}

QVariant TemplateListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const Cell& cell = store_.ClientDataSet.rows()[index.row()][index.column()];
    // Alignment is answered before the null check, so an empty cell is left-aligned like a text.
    if (role == Qt::TextAlignmentRole) {
        const bool number = cell && std::holds_alternative<qint64>(*cell);
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    if (role != Qt::DisplayRole || !cell) return {};
    if (const auto* n = std::get_if<qint64>(&*cell)) return *n;
    if (const auto* s = std::get_if<QString>(&*cell)) return *s;
    return QStringLiteral("(%1 Bytes)").arg(std::get<QByteArray>(*cell).size());
}

QVariant TemplateListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    if (section < 0 || section >= columnCount()) return {};
    return store_.ClientDataSet.columns()[section].name;
}

Qt::ItemFlags TemplateListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// The table has already changed when this runs; the reset makes attached views drop their old
// indexes and ask again.
void TemplateListModel::refresh() {
    beginResetModel();
    endResetModel();
}

void TemplateListModel::setCurrentRecord(int row) {
    TemplateTable& table = store_.ClientDataSet;
    if (!table.isActive() || row < 0 || row >= table.recordCount()) return;
    // Steps from the start: row 3 takes first and three times next. A row out of range returned
    // earlier, leaving the cursor where it was.
    table.first();
    for (int i = 0; i < row; ++i)
        table.next();
}

}  // namespace plenvo
