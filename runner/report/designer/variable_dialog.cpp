/*
 * Edits a list of report variables through a single set of fields that shows one of them at a
 * time. The dialog works on its own copy of the list, and shown_ is the index of the variable the
 * fields belong to. takeCurrent writes the fields into that variable and showCurrent loads them
 * from the selected row, so whatever changes the selection has to store first and load afterwards.
 * Adding, removing and a refused OK set shown_ themselves and then rebuild the list through
 * showList.
 */
#include "runner/report/designer/variable_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <set>

#include "runner/report/designer/dialog_parts.h"
#include "runner/report/designer/layout_designer.h"
#include "xbase/base/codepage.h"

namespace portiva::report::designer {

// Only the variables are taken over; sources and prompts are kept as references and must outlive
// the dialog.
VariableDialog::VariableDialog(std::vector<ReportVariable> variables,
                               const ExpressionSources& sources, const DesignerPrompts& prompts,
                               QWidget* parent)
    : QDialog(parent),
      variables_(std::move(variables)),
      sources_(sources),
      prompts_(prompts),
      list_(new QListWidget(this)),
      name_(new QLineEdit(this)),
      value_(new QLineEdit(this)),
      initial_(new QLineEdit(this)),
      calculation_(new QComboBox(this)),
      reset_(new QComboBox(this)),
      release_(new QCheckBox(QStringLiteral("Nach dem Bericht freigeben"), this)) {
    setObjectName(QStringLiteral("VariableDialog"));
    setWindowTitle(QStringLiteral("Variablen"));
    list_->setObjectName(QStringLiteral("VariableList"));
    name_->setObjectName(QStringLiteral("NameEdit"));
    value_->setObjectName(QStringLiteral("ValueEdit"));
    initial_->setObjectName(QStringLiteral("InitialEdit"));
    calculation_->setObjectName(QStringLiteral("CalculationBox"));
    reset_->setObjectName(QStringLiteral("ResetBox"));
    release_->setObjectName(QStringLiteral("ReleaseCheck"));
    // Each entry carries its enum value as item data, and loading and storing go by that data, so
    // the entries can be reordered or reworded freely.
    for (const auto& [text, v] : std::initializer_list<std::pair<QString, Calculation>>{
             {QStringLiteral("keine"), Calculation::None},
             {QStringLiteral("Anzahl"), Calculation::Count},
             {QStringLiteral("Summe"), Calculation::Sum},
             {QStringLiteral("Durchschnitt"), Calculation::Average},
             {QStringLiteral("Kleinster Wert"), Calculation::Lowest},
             {QStringLiteral("Größter Wert"), Calculation::Highest},
             {QStringLiteral("Standardabweichung"), Calculation::StdDeviation},
             {QStringLiteral("Varianz"), Calculation::Variance}})
        calculation_->addItem(text, int(v));
    reset_->addItem(QStringLiteral("Berichtsende"), reset::kReport);
    reset_->addItem(QStringLiteral("Seitenende"), reset::kPage);
    reset_->addItem(QStringLiteral("Spaltenende"), reset::kColumn);
    for (int g = 1; g <= 9; ++g)
        reset_->addItem(QStringLiteral("Gruppe %1").arg(g), reset::resetGroup(g));

    auto* grid = new QGridLayout(this);
    // The list spans rows 0 to 6 beside the fields, which fill rows 0 to 5; the buttons below rely
    // on rows 7 to 9 being free.
    grid->addWidget(list_, 0, 0, 7, 1);
    int row = 0;
    for (const auto& [caption, w] : std::initializer_list<std::pair<QString, QWidget*>>{
             {QStringLiteral("Name :"), name_},
             {QStringLiteral("Wert :"), value_},
             {QStringLiteral("Anfangswert :"), initial_},
             {QStringLiteral("Berechnen :"), calculation_},
             {QStringLiteral("Zurücksetzen :"), reset_}}) {
        grid->addWidget(new QLabel(caption, this), row, 1);
        grid->addWidget(w, row++, 2);
    }
    grid->addWidget(release_, row++, 2);
    auto* add = new QPushButton(QStringLiteral("Hinzufügen"), this);
    add->setObjectName(QStringLiteral("AddBtn"));
    auto* remove = new QPushButton(QStringLiteral("Entfernen"), this);
    remove->setObjectName(QStringLiteral("RemoveBtn"));
    connect(add, &QPushButton::clicked, this, &VariableDialog::addVariable);
    connect(remove, &QPushButton::clicked, this, &VariableDialog::removeVariable);
    grid->addWidget(add, 7, 0);
    grid->addWidget(remove, 8, 0);
    auto* buttons = okCancel(this);
    grid->addWidget(buttons, 9, 0, 1, 3);
    // When the signal arrives, shown_ still names the row being left, so takeCurrent stores the
    // edits there before showCurrent moves on. In the opposite order the fields would be
    // overwritten before they were saved.
    connect(list_, &QListWidget::currentRowChanged, this, [this] {
        takeCurrent();
        showCurrent();
    });
    showList();
}

// Reloads the fields from variables_ at the end, so edits not yet stored by takeCurrent are lost
// here.
void VariableDialog::showList() {
    // Without the block, clearing and reselecting would fire currentRowChanged, and takeCurrent
    // would write the old field texts into the variable shown_ now points to, for example the one
    // just added.
    const QSignalBlocker block(list_);
    list_->clear();
    for (const ReportVariable& v : variables_)
        list_->addItem(qtText(v.name));
    // An index outside the list falls back to the last row. With an empty list that is -1, which
    // means no selection.
    list_->setCurrentRow(shown_ >= 0 && shown_ < list_->count() ? shown_ : list_->count() - 1);
    showCurrent();
}

void VariableDialog::showCurrent() {
    shown_ = list_->currentRow();
    const bool any = shown_ >= 0 && shown_ < static_cast<int>(variables_.size());
    // With nothing selected the fields show a default variable and are disabled below.
    const ReportVariable v = any ? variables_[shown_] : ReportVariable{};
    name_->setText(qtText(v.name));
    value_->setText(qtText(v.value));
    initial_->setText(qtText(v.initial));
    // findData gives -1 for a value the box does not hold; the first entry is selected then.
    calculation_->setCurrentIndex(std::max(0, calculation_->findData(int(v.calculation))));
    int at = reset_->findData(v.resetAt);
    if (at < 0) {
        // The added entry stays in the box, so another variable with the same reset value finds it
        // instead of adding a second one.
        reset_->addItem(QString::number(v.resetAt), v.resetAt);  // kept as found
        at = reset_->count() - 1;
    }
    reset_->setCurrentIndex(at);
    release_->setChecked(v.releaseAfter);
    for (QWidget* w :
         std::initializer_list<QWidget*>{name_, value_, initial_, calculation_, reset_, release_})
        w->setEnabled(any);
}

// Stores the field contents without checking them, since half-finished input must not stop the
// user from changing rows; the checks wait for accept.
void VariableDialog::takeCurrent() {
    if (shown_ < 0 || shown_ >= static_cast<int>(variables_.size())) return;
    ReportVariable& v = variables_[shown_];
    v.name = layoutText(name_->text().trimmed());
    v.value = layoutText(value_->text().trimmed());
    v.initial = layoutText(initial_->text().trimmed());
    v.calculation = static_cast<Calculation>(calculation_->currentData().toInt());
    v.resetAt = reset_->currentData().toInt();
    v.releaseAfter = release_->isChecked();
    if (QListWidgetItem* item = list_->item(shown_)) item->setText(qtText(v.name));
}

void VariableDialog::addVariable() {
    takeCurrent();
    ReportVariable v;
    // The number is the new count, so a third variable is called var3. Uniqueness is not checked
    // until accept.
    v.name = "var" + std::to_string(variables_.size() + 1);
    v.initial = "0";
    v.value = "0";
    variables_.push_back(v);
    // Set before showList, which selects the row shown_ names.
    shown_ = static_cast<int>(variables_.size()) - 1;
    showList();
    name_->setFocus();
    name_->selectAll();
}

void VariableDialog::removeVariable() {
    // The fields are not stored first, as they belong to the variable being removed.
    if (shown_ < 0 || shown_ >= static_cast<int>(variables_.size())) return;
    variables_.erase(variables_.begin() + shown_);
    // The index stays, so the next variable moves into view. Removing index 2 of three gives 1,
    // and removing the only variable gives -1.
    shown_ = std::min(shown_, static_cast<int>(variables_.size()) - 1);
    showList();
}

// Stops at the first problem and returns without calling QDialog::accept, which keeps the dialog
// open.
void VariableDialog::accept() {
    takeCurrent();
    // Holds upper-case names, so "Total" and "TOTAL" count as duplicates.
    std::set<QString> names;
    for (std::size_t i = 0; i < variables_.size(); ++i) {
        const ReportVariable& v = variables_[i];
        QString problem;
        // An empty name is caught before it reaches the set. The initial value may be empty, while
        // the value is checked in every case.
        if (v.name.empty())
            problem = QStringLiteral("Der Name fehlt.");
        else if (!names.insert(qtText(v.name).toUpper()).second)
            problem = QStringLiteral("Der Name %1 ist doppelt.").arg(qtText(v.name));
        else if (const auto p = checkExpression(qtText(v.value)))
            problem = QStringLiteral("Wert: ") + p->message;
        else if (const auto q =
                     v.initial.empty() ? std::nullopt : checkExpression(qtText(v.initial)))
            problem = QStringLiteral("Anfangswert: ") + q->message;
        if (problem.isEmpty()) continue;
        // Brings the variable with the problem into the fields. Nothing typed is lost, because
        // takeCurrent has already stored it.
        shown_ = static_cast<int>(i);
        showList();
        prompts_.inform(this, QStringLiteral("Achtung!\nVariable %1: %2").arg(i + 1).arg(problem));
        return;
    }
    QDialog::accept();
}

std::optional<std::vector<ReportVariable>> VariableDialog::edit(
    const std::vector<ReportVariable>& variables, const ExpressionSources& sources,
    const DesignerPrompts& prompts, QWidget* parent) {
    VariableDialog dialog(variables, sources, prompts, parent);
    // Cancelling gives nullopt, which callers can tell apart from an accepted empty list.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.variables();
}

}  // namespace portiva::report::designer
