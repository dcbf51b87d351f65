/*
 * Lets the user pick a size cell from a table of scales and hands its value back through a session
 * variable. The constructor opens the table if needed, loads the grid, links cell changes to
 * groesse and then moves to the caller's size. Enter and double clicks arrive through the event
 * filter and end in takeSize, which checks the value before storing it. View columns count from 0
 * but sizeAt counts from 1, so callers add one.
 */
#include "runner/forms/size_dialog.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "runner/core/runner_context.h"
#include "runner/core/table_catalog.h"
#include "runner/forms/form_context.h"
#include "runner/util/byte_text.h"
#include "xbase/session/cdx_work_area.h"
#include "xbase/session/session.h"

namespace portiva {

namespace {

constexpr const char* kScales = "progrsch";

std::string sizeField(int position) {
    return "gr" + std::to_string(position);
}

bool hasSizeText(const std::string& size) {
    // The text starts at index 4, behind the scale key: "02  M    " has one, while "02" and nine
    // blanks have none.
    return size.size() > 4 && !trim(size.substr(4)).empty();
}

}  // namespace

cSizeGrid::cSizeGrid(FormContext& context, QWidget* parent) : gridN<16>(context, parent) {
    setObjectName(QStringLiteral("cSizeGrid"));
}

bool cSizeGrid::showScales() {
    std::vector<GridColumn> columns{{QStringLiteral(" Gr.Schl."), "grschl"}};
    for (int i = 1; i <= 15; ++i) {
        // SUBSTR counts from 1, so its 5 is the index 4 of hasSizeText. The field width 2 pads
        // single digits, as in " Gr. 1".
        columns.push_back(
            {QStringLiteral(" Gr.%1").arg(i, 2), "SUBSTR(" + sizeField(i) + ", 5, 5)"});
    }
    if (!setRecordSource(kScales, std::move(columns))) return false;
    setColumnWidth(0, 48);
    for (int i = 1; i <= 15; ++i)
        setColumnWidth(i, 45);
    return true;
}

std::string cSizeGrid::sizeAt(int column) const {
    if (!tableModel() || column < 2 || column > 16) return {};
    xbase::WorkArea& area = tableModel()->area();
    if (area.eof()) return {};
    // Column 2 reads gr1 and column 16 reads gr15, from whichever record the work area stands on.
    return area.value(sizeField(column - 1)).text();
}

void cSizeGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    if (current.isValid() && current.column() == 0 && tableModel()) {
        // The scale key is not selectable: the first size cell of the row instead.
        setCurrentIndex(tableModel()->index(current.row(), 1));
        // The nested call has already run this method for column 1; passing the old index on would
        // report the key cell as current.
        return;
    }
    gridN<16>::currentChanged(current, previous);
}

GroeBox::GroeBox(FormContext& context, QWidget* parent, const QString& title)
    : modalform(context, parent), grid_(new cSizeGrid(context, this)) {
    setObjectName(QStringLiteral("GroeBox"));
    setWindowTitle(title.isEmpty() ? QStringLiteral("Gr\u00f6\u00dfe ausw\u00e4hlen") : title);
    setFixedSize(771, 135);
    grid_->setGeometry(4, 4, 763, 127);
    // Keys reach the grid itself but mouse events reach its viewport, so both need the filter.
    grid_->installEventFilter(this);
    grid_->viewport()->installEventFilter(this);
    if (!context.runner) return;
    xbase::Session& s = context.runner->session();
    if (const xbase::Value* v = s.variable("groesse"); v && v->isCharacter()) groesse = v->text();
    if (!s.area(kScales)) {
        try {
            const int caller = s.currentNumber();
            TableCatalog(s, context.runner->globals()).open(kScales, TableOpen::lookup("grschl"));
            // Opening the scales must not leave the caller with another selected area.
            s.select(caller);
            openedScales_ = true;
        } catch (const xbase::Error& e) {
            context.reportError(e, "GROEBOX.INIT");
            return;
        }
    }
    if (!grid_->showScales()) return;
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now) {
                if (now.column() >= 1) groesse = grid_->sizeAt(now.column() + 1);
            });
    startAtCallersSize();
}

GroeBox::~GroeBox() {
    delete grid_;  // before the scales it shows
    const FormContext* c = context();
    if (openedScales_ && c && c->runner && c->runner->session().area(kScales)) {
        c->runner->session().close(kScales);
    }
}

void GroeBox::startAtCallersSize() {
    WorkAreaModel* model = grid_->tableModel();
    xbase::WorkArea& area = model->area();
    const std::string wanted = groesse;
    int row = 0, column = 1;
    // A value shorter than two characters cannot hold a scale key and counts as unknown without a
    // search.
    const bool known =
        wanted.size() >= 2 &&
        area.indexes().seek(xbase::Value::character(wanted.substr(0, 2)), true, false, "grschl");
    if (!known) area.goTop();  // the first scale
    if (known) {
        row = std::max(0, model->rowOf(area.recno()));
        for (int i = 1; i <= 15; ++i) {
            // View column i shows field gr i, so "02  L    " with L in gr3 gives column 3; without
            // a match column 1 stays. Trimming makes the padding irrelevant.
            if (rtrim(area.value(sizeField(i)).text()) == rtrim(wanted)) column = i;
        }
    }
    grid_->setCurrentIndex(model->index(row, column));
    // Read again here because setCurrentIndex signals no change when that cell is already current.
    groesse = grid_->sizeAt(column + 1);
}

bool GroeBox::takeSize() {
    WorkAreaModel* model = grid_->tableModel();
    if (!model || model->area().eof()) return false;
    const std::string scale = model->area().value("grschl").text();
    // The text check comes first and guarantees more than four characters before the keys are
    // compared.
    if (!hasSizeText(groesse) || groesse.substr(0, 2) != scale.substr(0, 2)) return false;
    if (const FormContext* c = context(); c && c->runner) {
        c->runner->session().setVariable("groesse", xbase::Value::character(groesse));
    }
    accept();
    return true;
}

bool GroeBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            takeSize();
            // Consumed even when the size is refused, so the dialog's own Enter handling cannot
            // close it.
            return true;
        }
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    if (watched == grid_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex at = grid_->indexAt(mouse->position().toPoint());
        if (at.isValid() && at.column() >= 1) {
            // This move updates groesse through the selection signal, so it must come before
            // takeSize.
            grid_->setCurrentIndex(at);
            takeSize();
        }
        return true;
    }
    return modalform::eventFilter(watched, event);
}

}  // namespace portiva
