/*
 * Edits a working copy of a layout's groups through one set of input fields that serves whichever
 * row is selected. The field shown_ is the row whose values the fields hold: takeCurrent() writes
 * them back to it and showCurrent() loads the newly selected one. The buttons change groups_ and
 * shown_ and then rebuild the list with showList(). accept() tests the expressions before the
 * dialog may close, and edit() returns the copy only after OK, so cancelling leaves the caller's
 * groups as they were.
 */
#include "runner/report/designer/group_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "runner/report/designer/dialog_parts.h"
#include "runner/report/designer/layout_designer.h"
#include "xbase/base/codepage.h"

namespace portiva::report::designer {

// Sources and prompts are kept as references, so both must outlive the dialog. shown_ is still -1
// when showList() runs at the end, so the last, innermost group is selected first: with three
// groups, row 2.
GroupDialog::GroupDialog(std::vector<GroupEntry> groups, const ExpressionSources& sources,
                         const DesignerPrompts& prompts, QWidget* parent)
    : QDialog(parent),
      groups_(std::move(groups)),
      sources_(sources),
      prompts_(prompts),
      list_(new QListWidget(this)),
      expression_(new QLineEdit(this)),
      newPage_(new QCheckBox(QStringLiteral("Neue Seite"), this)),
      newColumn_(new QCheckBox(QStringLiteral("Neue Spalte"), this)),
      resetPage_(new QCheckBox(QStringLiteral("Seitennummer auf 1 setzen"), this)),
      reprint_(new QCheckBox(QStringLiteral("Gruppenkopf auf jeder Seite wiederholen"), this)) {
    setObjectName(QStringLiteral("GroupDialog"));
    setWindowTitle(QStringLiteral("Datengruppierung"));
    list_->setObjectName(QStringLiteral("GroupList"));
    expression_->setObjectName(QStringLiteral("GroupExpression"));
    newPage_->setObjectName(QStringLiteral("NewPageCheck"));
    newColumn_->setObjectName(QStringLiteral("NewColumnCheck"));
    resetPage_->setObjectName(QStringLiteral("ResetPageCheck"));
    reprint_->setObjectName(QStringLiteral("ReprintCheck"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Gruppen (äußerste zuerst) :"), this), 0, 0);
    grid->addWidget(list_, 1, 0, 6, 1);
    auto button = [&](const char* name, const QString& text, int row, auto&& slot) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, slot);
        grid->addWidget(b, row, 1);
    };
    button("AddBtn", QStringLiteral("Hinzufügen"), 1, [this] { addGroup(); });
    button("RemoveBtn", QStringLiteral("Entfernen"), 2, [this] { removeGroup(); });
    button("UpBtn", QStringLiteral("Nach oben"), 3, [this] { moveGroup(-1); });
    button("DownBtn", QStringLiteral("Nach unten"), 4, [this] { moveGroup(1); });
    grid->addWidget(new QLabel(QStringLiteral("Gruppieren nach :"), this), 7, 0, 1, 2);
    auto* exprRow = new QHBoxLayout;
    exprRow->addWidget(expression_);
    auto* builder = new QPushButton(QStringLiteral("…"), this);
    builder->setObjectName(QStringLiteral("GroupExpressionBuilder"));
    // The false refuses an empty expression. A cancelled builder returns nullopt and the field
    // keeps its text.
    connect(builder, &QPushButton::clicked, this, [this] {
        if (const auto e = prompts_.askExpression(this, sources_, expression_->text(), false))
            expression_->setText(*e);
    });
    exprRow->addWidget(builder);
    grid->addLayout(exprRow, 8, 0, 1, 2);
    int row = 9;
    for (QCheckBox* c : {newPage_, newColumn_, resetPage_, reprint_})
        grid->addWidget(c, row++, 0, 1, 2);
    auto* buttons = okCancel(this);
    grid->addWidget(buttons, row, 0, 1, 2);
    // When this signal arrives, shown_ still names the row just left. Storing the fields must come
    // before showCurrent(), which moves shown_ to the new row and overwrites them.
    connect(list_, &QListWidget::currentRowChanged, this, [this] {
        takeCurrent();
        showCurrent();
    });
    showList();
}

void GroupDialog::showList() {
    // clear() and setCurrentRow() would otherwise emit currentRowChanged, and its handler would
    // write the fields into groups_[shown_]. After a removal or a swap that is a different group,
    // whose values would be lost.
    const QSignalBlocker block(list_);
    list_->clear();
    for (std::size_t i = 0; i < groups_.size(); ++i)
        list_->addItem(QStringLiteral("%1: %2").arg(i + 1).arg(qtText(groups_[i].expression)));
    // Keeps the shown row if it still exists, else takes the last one. An empty list gives 0 - 1 =
    // -1, which means no selection.
    list_->setCurrentRow(shown_ >= 0 && shown_ < list_->count() ? shown_ : list_->count() - 1);
    showCurrent();
}

// With no row selected, a default entry empties the fields and they are disabled, so nothing can
// be typed that belongs to no group.
void GroupDialog::showCurrent() {
    shown_ = list_->currentRow();
    const bool any = shown_ >= 0 && shown_ < static_cast<int>(groups_.size());
    const GroupEntry e = any ? groups_[shown_] : GroupEntry{};
    expression_->setText(qtText(e.expression));
    newPage_->setChecked(e.newPage);
    newColumn_->setChecked(e.newColumn);
    resetPage_->setChecked(e.resetPage);
    reprint_->setChecked(e.reprintHeader);
    for (QWidget* w :
         std::initializer_list<QWidget*>{expression_, newPage_, newColumn_, resetPage_, reprint_})
        w->setEnabled(any);
}

void GroupDialog::takeCurrent() {
    if (shown_ < 0 || shown_ >= static_cast<int>(groups_.size())) return;
    GroupEntry& e = groups_[shown_];
    e.expression = layoutText(expression_->text().trimmed());
    e.newPage = newPage_->isChecked();
    e.newColumn = newColumn_->isChecked();
    e.resetPage = resetPage_->isChecked();
    e.reprintHeader = reprint_->isChecked();
    // The list follows the expression only when it is stored here, not while the user types.
    if (QListWidgetItem* item = list_->item(shown_))
        item->setText(QStringLiteral("%1: %2").arg(shown_ + 1).arg(qtText(e.expression)));
}

void GroupDialog::addGroup() {
    // Stores what was typed before shown_ moves on, because showList() reloads the fields from
    // groups_.
    takeCurrent();
    // A new group goes innermost, as the platform's designer adds it.
    groups_.push_back(GroupEntry{});
    shown_ = static_cast<int>(groups_.size()) - 1;
    showList();
    expression_->setFocus();
}

// The fields are not stored first, as they belong to the group that goes.
void GroupDialog::removeGroup() {
    if (shown_ < 0 || shown_ >= static_cast<int>(groups_.size())) return;
    groups_.erase(groups_.begin() + shown_);
    // The next group moves into the row; after the last row the one above is taken. Removing row 2
    // of three gives min(2, 1) = 1, removing the only group gives -1.
    shown_ = std::min(shown_, static_cast<int>(groups_.size()) - 1);
    showList();
}

// Swaps the shown group with its neighbour, -1 for outwards and 1 for inwards, and keeps it
// selected. At either end nothing moves.
void GroupDialog::moveGroup(int by) {
    takeCurrent();
    const int to = shown_ + by;
    if (shown_ < 0 || to < 0 || to >= static_cast<int>(groups_.size())) return;
    std::swap(groups_[shown_], groups_[to]);
    shown_ = to;
    showList();
}

void GroupDialog::accept() {
    takeCurrent();
    for (std::size_t i = 0; i < groups_.size(); ++i) {
        if (const auto problem = checkExpression(qtText(groups_[i].expression))) {
            // Brings up the first group that fails before the message appears, so the user sees
            // the expression it speaks of. The dialog stays open.
            shown_ = static_cast<int>(i);
            showList();
            prompts_.inform(this, QStringLiteral("Gruppe %1: Fehler im Ausdruck: %2")
                                      .arg(i + 1)
                                      .arg(problem->message));
            return;
        }
    }
    QDialog::accept();
}

std::optional<std::vector<GroupEntry>> GroupDialog::edit(const std::vector<GroupEntry>& groups,
                                                         const ExpressionSources& sources,
                                                         const DesignerPrompts& prompts,
                                                         QWidget* parent) {
    GroupDialog dialog(groups, sources, prompts, parent);
    // nullopt means cancelled. An empty vector is a confirmed result: the user removed the last
    // group.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.groups();
}

}  // namespace portiva::report::designer
