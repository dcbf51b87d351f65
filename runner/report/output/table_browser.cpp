/*
 * Lists the visible records of a work area once, then reads each cell on demand by moving the
 * area's own record pointer. The model keeps record numbers, not values, and its destructor puts
 * the pointer back where the constructor found it. The dialog owns the model and the view, so it
 * is the end of the dialog that restores the area.
 */
#include "runner/report/output/table_browser.h"

#include <QHeaderView>
#include <QVBoxLayout>

#include "runner/ui/qt_text.h"
#include "xbase/expr/expr_format.h"

namespace portiva::report {

WorkAreaModel::WorkAreaModel(xbase::Session& session, xbase::WorkArea& area, QObject* parent)
    : QAbstractTableModel(parent), session_(session), area_(area) {
    // System fields are left out, so column and field index can differ: with a system field at
    // index 0, column 0 shows field 1.
    const auto& fields = area_.structure().fields;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (!fields[i].system()) fields_.push_back(static_cast<int>(i));
    // Has to be taken before the loop below moves the pointer. Record numbers start at 1, which
    // leaves 0 free for end of file.
    start_ = area_.eof() ? 0 : area_.recno();
    for (area_.goTop(); !area_.eof(); area_.skip())
        records_.push_back(area_.recno());
}

WorkAreaModel::~WorkAreaModel() {
    if (start_ != 0) {
        area_.goTo(start_);
    } else {
        // End of file is reached by skipping past the last record. Without a visible record
        // goBottom already ends there, and no skip is made.
        area_.goBottom();
        if (!area_.eof()) area_.skip();
    }
}

int WorkAreaModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(records_.size());
}

int WorkAreaModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(fields_.size());
}

QVariant WorkAreaModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::TextAlignmentRole)) {
        return {};
    }
    const int field = fields_.at(static_cast<std::size_t>(index.column()));
    const xbase::Field& f = area_.structure().fields.at(static_cast<std::size_t>(field));
    if (role == Qt::TextAlignmentRole) {
        const bool number =
            f.type == 'N' || f.type == 'F' || f.type == 'I' || f.type == 'Y' || f.type == 'B';
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    // Cells are asked for in no fixed order, so the record is sought again for each value.
    area_.goTo(recno(index.row()));
    xbase::Value v;
    area_.value(field, v);
    std::string text = xbase::displayText(v, session_.settings().eval);
    // "Erste Zeile\r\nZweite" becomes "Erste Zeile"; a text without a break is kept whole.
    if (f.isMemo()) text = text.substr(0, text.find_first_of("\r\n"));
    return toQt(text);
}

QVariant WorkAreaModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return QString::number(recno(section));
    return toQt(area_.structure().fields.at(static_cast<std::size_t>(fields_.at(section))).name);
}

Qt::ItemFlags WorkAreaModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

TableBrowser::TableBrowser(xbase::Session& session, xbase::WorkArea& area, const BrowseSetup& setup,
                           QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(setup.title);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    QFont font(setup.fontName);
    font.setPointSize(setup.fontPoints);
    // Set before the view is made and measured: the view inherits this font, and row height and
    // column widths follow from it.
    setFont(font);
    resize(setup.size);
    setMinimumSize(setup.size);
    model_ = new WorkAreaModel(session, area, this);
    view_ = new QTableView(this);
    view_->setModel(model_);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
    view_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view_->resizeColumnsToContents();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
}

void TableBrowser::run() {
    exec();
}

}  // namespace portiva::report
