/*
 * Runs a picker that opens by growing: the list is laid out below the text line all the time, and
 * opening or closing shows or hides it and changes the control's own height. Keys reach the code
 * through one event filter on both children, which opens the list from the text box and passes
 * list keys to the search. A search moves the record pointer of the work area, and the list then
 * follows the current record; row changes come back through the selection model and refill the
 * text box. Until a source is bound, a search does nothing.
 */
#include "runner/forms/grid_popup.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>

#include "runner/forms/form_context.h"
#include "runner/merch/kept_position.h"
#include "runner/ui/qt_text.h"
#include "runner/util/byte_text.h"
#include "xbase/session/session.h"

namespace portiva {

namespace {

constexpr int kTextHeight = 22;
constexpr int kArrowWidth = 17;
constexpr int kListHeight = 150;

// Exactly one byte of text is required, so keys without text, such as the arrows, fail at the size
// check. The second range runs from "A" to "z" and therefore also takes the six signs between "Z"
// and "a".
bool searchKey(const QString& text) {
    const std::string typed = fromQt(text);
    if (typed.size() != 1) return false;
    const auto c = static_cast<unsigned char>(typed[0]);
    return (c >= 49 && c <= 57) || (c >= 65 && c <= 122);
}

}  // namespace

GridPopup::GridPopup(FormContext& context, QWidget* parent)
    : QWidget(parent),
      context_(context),
      text_(new QLineEdit(this)),
      arrow_(new QToolButton(this)),
      list_(new grid01(context, this)) {
    text_->setReadOnly(true);
    arrow_->setArrowType(Qt::DownArrow);
    arrow_->setFocusPolicy(Qt::NoFocus);
    list_->horizontalHeader()->hide();
    list_->hide();
    text_->installEventFilter(this);
    list_->installEventFilter(this);
    connect(arrow_, &QToolButton::clicked, this, [this] {
        if (listOpen()) {
            closeList();
        } else {
            openList();
        }
    });
    connect(list_, &QAbstractItemView::clicked, this, [this] { closeList(); });
    // The signal covers the whole application, so the control notices focus going to a widget it
    // doesn't know.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { focusMoved(now); });
    resize(150, kTextHeight);
}

// A control destroyed while it has the focus gets no further focus change, so the bell has to be
// switched on here.
GridPopup::~GridPopup() {
    if (inside_) context_.bellOn = true;
}

QString GridPopup::listSource() const {
    return toQt(alias_);
}
void GridPopup::setListSourceAlias(const QString& alias) {
    alias_ = fromQt(alias);
}
QString GridPopup::listField() const {
    return toQt(field_);
}
void GridPopup::setListField(const QString& field) {
    field_ = fromQt(field);
}

bool GridPopup::setListSource(const std::string& alias, const std::string& field) {
    alias_ = alias;
    field_ = field;
    if (!list_->setRecordSource(alias, {{QString(), field}})) return false;
    // A Qt view gets a new selection model when its model is set, so this connection has to follow
    // the binding above.
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { copyEntry(); });
    int length = 10;
    try {
        const xbase::WorkArea& area = list_->tableModel()->area();
        length = area.field(area.structure().indexOf(field)).length;
    } catch (const std::exception&) {
        // An expression column: the default width stays.
    }
    QFont bold = list_->font();
    bold.setBold(true);
    // With a field length of 30 and an average width of 8 this gives 30 * 8 + 12 = 252: a control
    // 150 wide grows to 252 and its column to at least 252 - 17 = 235. A wider control keeps its
    // width.
    const int wanted = length * QFontMetrics(bold).averageCharWidth() + 12;
    if (width() < wanted) resize(wanted, height());
    list_->setColumnWidth(0, std::max(list_->columnWidth(0), wanted - kArrowWidth));
    return true;
}

std::optional<xbase::Error> GridPopup::bindingError() const {
    if (alias_.empty() || field_.empty() || !context_.session()) return std::nullopt;
    // The column is described just as in setListSource, so the check and the later binding judge
    // the same source.
    return WorkAreaModel::sourceError(*context_.session(), alias_, {{QString(), field_}});
}

void GridPopup::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Without a runner (Qt Designer) the list stays empty.
    if (list_->tableModel() || alias_.empty() || field_.empty() || !context_.session()) return;
    // Binding waits for the first show because the alias and the field arrive as separate
    // properties; an existing table model ends the method earlier, so later shows don't bind
    // again.
    setListSource(alias_, field_);
}

void GridPopup::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

void GridPopup::layOut() {
    text_->setGeometry(0, 0, width() - kArrowWidth, kTextHeight);
    arrow_->setGeometry(width() - kArrowWidth, 0, kArrowWidth, kTextHeight);
    // The list may lie outside the control's closed height; Qt clips children to their parent, so
    // it comes into view only when openList has enlarged the control.
    list_->setGeometry(0, kTextHeight, width(), kListHeight);
    list_->setColumnWidth(0, std::max(list_->columnWidth(0), width() - kArrowWidth));
}

void GridPopup::openList() {
    if (listOpen()) return;
    // The height must be noted before the resize, since closeList and focusMoved go back to it.
    closedHeight_ = height();
    resize(width(), kTextHeight + kListHeight);
    list_->show();
    raise();
    list_->setFocus();
    list_->showCurrentRecord();
    if (lastSearch_) {
        // The event is queued and handled after this method has returned; the queue owns and
        // deletes it.
        QCoreApplication::postEvent(
            list_, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    }
}

void GridPopup::closeList() {
    if (!listOpen()) return;
    // The focus moves before the list is hidden, because Qt would otherwise pass the focus of a
    // hidden widget on by itself, possibly out of the control.
    text_->setFocus();
    list_->hide();
    resize(width(), closedHeight_ > 0 ? closedHeight_ : kTextHeight);
    lower();
}

void GridPopup::copyEntry() {
    const QModelIndex current = list_->currentIndex();
    if (current.isValid()) text_->setText(current.data().toString());
}

bool GridPopup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == text_ && key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier)) {
        openList();
        return true;
    }
    // A false result from listKey lets the grid handle the key itself, which keeps its arrow keys
    // working.
    if (watched == list_) return listKey(key);
    return QWidget::eventFilter(watched, event);
}

bool GridPopup::listKey(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        copyEntry();
        closeList();
        return true;
    }
    if (!searchKey(event->text())) return false;
    const auto now = context_.clock();
    const std::string key = fromQt(event->text());
    // A gap of exactly 1000 ms still extends the text: "m" then "u" at that distance searches
    // "mu", while after 1001 ms only "u" is sought.
    if (lastSearch_ && now - *lastSearch_ <= kSearchInterval) {
        search_ += key;
    } else {
        search_ = key;
    }
    lastSearch_ = now;
    search();
    return true;
}

// Walks the table from the top in its current order, so the cost grows with the table. Both sides
// are upper-cased: "mu" finds "Mutter".
void GridPopup::search() {
    WorkAreaModel* model = list_->tableModel();
    if (!model) return;
    try {
        xbase::WorkArea& area = model->area();
        const int field = area.structure().indexOf(field_);
        // A list column that is an expression has no field number and can't be searched.
        if (field < 0) return;
        const std::string wanted = upper(search_);
        std::uint32_t found = 0;
        {
            // The position is kept only within this block; the move to the match comes after it,
            // so that giving the old position back can't undo it.
            KeptPosition kept(area);
            xbase::Value value;
            // The skip still runs once after a match, which is why the record number is stored
            // instead of relying on the pointer.
            for (area.goTop(); !area.eof() && found == 0; area.skip()) {
                area.value(field, value);
                if (upper(value.text()).starts_with(wanted)) found = area.recno();
            }
        }
        if (found) area.goTo(found);
    } catch (const xbase::Error& e) {
        context_.reportError(e, fromQt(objectName()) + ".KeyPress");
    }
    list_->showCurrentRecord();
    list_->viewport()->update();
}

void GridPopup::focusMoved(QWidget* now) {
    // A null widget, as when the application loses the focus, counts as outside. Moves between the
    // text box and the list stay inside and change nothing.
    const bool inside = now && (now == this || isAncestorOf(now));
    if (inside == inside_) return;
    inside_ = inside;
    context_.bellOn = !inside;
    if (!inside) {
        // closeList isn't used here because it would pull the focus back into the text box that
        // the user has just left. A closedHeight_ of 0 means the list was never opened.
        list_->hide();
        if (closedHeight_ > 0) resize(width(), closedHeight_);
        lower();
    }
}

}  // namespace portiva
