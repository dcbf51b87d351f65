/*
 * Combines a text box, a button and a grid that is made only when the list is first opened. Button
 * clicks and the keys caught by the event filter lead to `openList` and `closeList`, which keep
 * `open_`, the position and the size in step. An application-wide focus signal closes the list
 * when the focus goes elsewhere. Derived controls hook in through the virtual key, click and focus
 * methods, whose errors are caught by `guarded`.
 */
#include "runner/forms/drop_down_input.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>

#include "runner/core/runner_context.h"
#include "runner/core/table_catalog.h"
#include "runner/forms/basegrid.h"
#include "runner/forms/control_errors.h"
#include "runner/forms/form_context.h"
#include "runner/ui/qt_text.h"
#include "runner/util/byte_text.h"
#include "xbase/session/cdx_work_area.h"
#include "xbase/session/session.h"

namespace portiva {

namespace {

constexpr int kBoxHeight = 22;
constexpr int kButtonWidth = 18;
constexpr int kListHeight = 180;

}  // namespace

// Accepts exactly one character, judged by its code. The upper range runs on from "Z" to "a", so
// "_" (95) counts as a search key, while "-" (45) and "ä" (228) do not.
bool isSearchKey(const QString& text) {
    if (text.size() != 1) return false;
    const char16_t c = text.at(0).unicode();
    return (c >= 48 && c <= 57) || (c >= 65 && c <= 122);
}

const QString& PrefixSearch::key(QChar c, std::chrono::steady_clock::time_point now) {
    // The time is measured from the previous key, not from the first. With an interval of 500 ms,
    // keys at 0, 400 and 800 ms form one text, and a gap of exactly 500 ms still extends it.
    const bool extend = last_ && now - *last_ <= interval_;
    text_ = extend ? text_ + c : QString(c);
    last_ = now;
    return text_;
}

DropDownInput::DropDownInput(FormContext& context, QWidget* parent, Shape shape)
    : QWidget(parent),
      context_(context),
      shape_(std::move(shape)),
      box_(new QLineEdit(this)),
      button_(new QToolButton(this)) {
    box_->setObjectName(QStringLiteral("txtInput"));
    box_->setMaxLength(shape_.boxLength);
    box_->installEventFilter(this);
    button_->setObjectName(QStringLiteral("cmdList"));
    button_->setArrowType(Qt::DownArrow);
    button_->setFocusPolicy(Qt::NoFocus);
    connect(button_, &QToolButton::clicked, this, [this] { toggleList(); });
    // The signal comes for focus changes anywhere in the application. `now` is null when no widget
    // has the focus, and `contains` then returns false, so the list closes in that case too.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!contains(now)) focusLeft();
    });
    layoutParts();
}

DropDownInput::~DropDownInput() {
    delete grid_;  // before the table it shows
    if (!openedTable_ || !context_.session()) return;
    xbase::Session& s = *context_.session();
    const std::string alias = TableCatalog::aliasOf(shape_.table);
    // The table may have been closed by others in the meantime, hence the check before closing.
    if (s.area(alias)) s.close(alias);
}

bool DropDownInput::contains(const QWidget* w) const {
    for (; w; w = w->parentWidget()) {
        if (w == this) return true;
    }
    return false;
}

void DropDownInput::layoutParts() {
    const int listWidth = grid_ ? grid_->width() : 0;
    // With a box of 100 pixels and a list of 220, the control is 118 wide and 22 high when closed,
    // and 220 wide and 202 high when open.
    const int width = std::max(shape_.boxWidth + kButtonWidth, open_ ? listWidth : 0);
    const int boxTop = open_ && gridabove ? kListHeight : 0;
    box_->setGeometry(0, boxTop, shape_.boxWidth, kBoxHeight);
    button_->setGeometry(shape_.boxWidth, boxTop, kButtonWidth, kBoxHeight);
    if (grid_) grid_->move(0, gridabove ? 0 : kBoxHeight);
    resize(width, kBoxHeight + (open_ ? kListHeight : 0));
}

xbase::WorkArea* DropDownInput::table() const {
    xbase::Session* s = context_.session();
    if (!s) return nullptr;
    return s->area(TableCatalog::aliasOf(shape_.table));
}

void DropDownInput::ensureList() {
    // After a failed table open `grid_` is still null, so the next opening of the list tries
    // again.
    if (grid_ || !context_.runner) return;
    xbase::Session& s = *context_.session();
    if (!table()) {
        try {
            const int caller = s.currentNumber();
            TableCatalog(s, context_.runner->globals())
                .open(shape_.table, TableOpen::lookup(shape_.tag));
            s.select(caller);  // the form's current table stays current
            openedTable_ = true;
        } catch (const xbase::Error& e) {
            context_.reportError(e, objectName().toUpper().toStdString() + ".INIT");
            return;
        }
    }
    grid_ = new basegrid(context_, nullptr, static_cast<int>(shape_.columns.size()));
    grid_->setObjectName(QStringLiteral("grdList"));
    grid_->setParent(this);
    grid_->hide();
    grid_->installEventFilter(this);
    if (!grid_->setRecordSource(TableCatalog::aliasOf(shape_.table), shape_.columns)) return;
    // The grid is 20 pixels wider than its columns together: widths of 60 and 140 give 220.
    int width = 20;
    for (std::size_t i = 0; i < shape_.widths.size(); ++i) {
        grid_->setColumnWidth(static_cast<int>(i), shape_.widths[i]);
        width += shape_.widths[i];
    }
    grid_->resize(width, kListHeight);
    connect(grid_, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& i) { guarded("CLICK", [&] { listClicked(i); }); });
    grid_->viewport()->installEventFilter(this);
}

void DropDownInput::openList() {
    ensureList();
    if (!grid_ || !grid_->tableModel()) return;
    // Moving up by the list height keeps the text box where it was on the form: a control at y =
    // 300 goes to 120, and the box sits 180 further down inside it. The position is noted only
    // while the list is closed, so a second call neither moves the control again nor overwrites
    // it.
    if (!open_ && gridabove) {
        restPosition_ = pos();
        move(pos() - QPoint(0, kListHeight));
    }
    open_ = true;
    grid_->setFrameShape(property("look3d").toBool() ? QFrame::StyledPanel : QFrame::Box);
    layoutParts();
    grid_->show();
    raise();
    grid_->showCurrentRecord();
    grid_->setCurcolumn(1);
    grid_->setFocus();
}

void DropDownInput::closeList() {
    if (!open_) return;
    // Cleared before the grid is hidden, since hiding a focused widget can move the focus and
    // bring `focusLeft` back here; that nested call then returns at once.
    open_ = false;
    if (grid_) grid_->hide();
    if (gridabove) move(restPosition_);
    layoutParts();
}

void DropDownInput::focusLeft() {
    closeList();
}

std::string DropDownInput::currentField(const char* field) const {
    xbase::WorkArea* a = table();
    if (!a || a->eof()) return {};
    return trim(a->value(field).text());
}

bool DropDownInput::moveToPrefix(const QString& text) {
    if (!grid_ || !grid_->tableModel()) return false;
    WorkAreaModel& m = *grid_->tableModel();
    for (int row = 0;; ++row) {
        // The model loads its rows in portions, so the search fetches more when it reaches the end
        // of the loaded ones. A fetch that brings no new row ends it, which keeps the loop finite.
        if (row >= m.rowCount()) {
            if (!m.canFetchMore()) return false;
            m.fetchMore();
            if (row >= m.rowCount()) return false;
        }
        const QString value = m.data(m.index(row, 0)).toString().trimmed();
        if (value.startsWith(text, Qt::CaseInsensitive)) {
            grid_->setCurrentIndex(m.index(row, 0));
            grid_->scrollTo(m.index(row, 0));
            return true;
        }
    }
}

bool DropDownInput::searchWith(const QKeyEvent& event, PrefixSearch& search) {
    if (!isSearchKey(event.text()) ||
        (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        return false;
    }
    // The result is ignored on purpose of the return value: the key counts as handled even when no
    // row matches, and the search text still grows.
    moveToPrefix(search.key(event.text().at(0), context_.clock()));
    return true;
}

bool DropDownInput::boxKey(QKeyEvent* event) {
    // Keys of the number pad carry an extra modifier. Dropping it lets Alt with that pad's Down
    // key work as well.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_F4 && mods == Qt::NoModifier) ||
        (event->key() == Qt::Key_Down && mods == Qt::AltModifier)) {
        toggleList();
        return true;
    }
    return false;
}

bool DropDownInput::listKey(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        closeList();
        box_->setFocus();
        return true;
    }
    return false;
}

bool DropDownInput::eventFilter(QObject* watched, QEvent* event) {
    // Item views get their mouse events through the viewport, so the filter sits there as well as
    // on the grid. The clicked row becomes current before the hook runs, and the event is consumed
    // even if the hook fails.
    if (grid_ && watched == grid_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex at = grid_->indexAt(mouse->position().toPoint());
        if (at.isValid() && mouse->button() == Qt::LeftButton) {
            grid_->setCurrentIndex(at);
            guarded("DBLCLICK", [&] { listDoubleClicked(at); });
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        bool consumed = false;
        const bool ran = guarded("KEYPRESS", [&] {
            consumed = (watched == box_ && boxKey(key)) || (watched == grid_ && listKey(key));
        });
        if (consumed || !ran) return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool DropDownInput::guarded(const char* event, const std::function<void()>& step) {
    return runGuarded(&context_, ErrorRoute::Global, this,
                      fromQt(objectName().toUpper()) + "." + event, step);
}

bool DropDownInput::runValid() {
    bool accepted = true;
    guarded("VALID", [&] { accepted = Valid(); });
    return accepted;
}

}  // namespace portiva
