// The read-only browser of a work area: one row per visible record (in the area's order, with
// its filter; deleted records hidden as the session hides them), one column per field, under
// the field names. Nothing can be added, changed or deleted; memo fields show their text's
// first line. The records are listed when the window opens; their values are read when shown.
// The area's record pointer is where it was when the window closes.
//
// The window: the title and size asked for (also its minimum), the font asked for, always on
// top, no menu; Escape or the close button closes it. `run` shows it modal. GUI thread only;
// the session must not change while the window is open.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QTableView>
#include <cstdint>
#include <vector>

#include "xbase/session/session.h"

namespace portiva::report {

class WorkAreaModel : public QAbstractTableModel {
  public:
    WorkAreaModel(xbase::Session& session, xbase::WorkArea& area, QObject* parent = nullptr);
    ~WorkAreaModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    std::uint32_t recno(int row) const { return records_.at(static_cast<std::size_t>(row)); }

  private:
    xbase::Session& session_;
    xbase::WorkArea& area_;
    std::vector<int> fields_;  // user fields, by their index in the structure
    std::vector<std::uint32_t> records_;
    std::uint32_t start_;  // the record pointer when the model was made (0: end of file)
};

struct BrowseSetup {
    QString title;
    QSize size;
    QString fontName = QStringLiteral("Arial");
    int fontPoints = 10;
};

class TableBrowser : public QDialog {
  public:
    TableBrowser(xbase::Session& session, xbase::WorkArea& area, const BrowseSetup& setup,
                 QWidget* parent = nullptr);

    void run();
    QTableView* view() const { return view_; }
    WorkAreaModel* model() const { return model_; }

  private:
    WorkAreaModel* model_;
    QTableView* view_;
};

}  // namespace portiva::report
