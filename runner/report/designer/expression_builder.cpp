/*
 * Backs a modal dialog for editing one layout expression, with lists to insert names from and a
 * syntax check before the text is taken over. The static edit call builds the dialog, fills it and
 * runs it; double clicks in the lists write into the line edit, and both the check button and OK
 * go through the same check, which hands the trimmed text to the engine's parser. A parse error
 * comes back as message and position, is shown under the edit and moves the cursor there.
 */
#include "runner/report/designer/expression_builder.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>

#include "xbase/base/codepage.h"
#include "xbase/base/error.h"
#include "xbase/expr/expr_compiled.h"
#include "xbase/functions/functions.h"
#include "xbase/session/work_area.h"

namespace portiva::report::designer {

// Takes a null area: the field list then stays empty and the functions are still offered. System
// fields are left out, and field names are turned from Windows-1252 into Qt text.
ExpressionSources expressionSources(xbase::WorkArea* area,
                                    const xbase::FunctionRegistry& registry) {
    ExpressionSources out;
    if (area) {
        for (const xbase::Field& f : area->structure().fields)
            if (!f.system()) out.fields << QString::fromStdString(xbase::cp1252ToUtf8(f.name));
    }
    for (const std::string& name : registry.names())
        out.functions << QString::fromStdString(name);
    return out;
}

// Parses without evaluating and returns nullopt when the text parses. No table is passed in, so a
// successful parse says nothing about whether a field exists in the current one. Exceptions other
// than xbase::Error pass through to the caller.
std::optional<ExpressionProblem> checkExpression(const QString& text) {
    try {
        xbase::Expression::parse(xbase::utf8ToCp1252(text.toStdString()));
        return std::nullopt;
    } catch (const xbase::Error& e) {
        // Position -1 means unknown; it stays when the message names no position.
        ExpressionProblem p{QString::fromStdString(e.what()), -1};
        // The engine names the 1-based character: "... an Position N: ...".
        const auto m = QRegularExpression(QStringLiteral("Position (\\d+)")).match(p.message);
        // Turned into a 0-based cursor index: "Position 3" gives 2, which puts the cursor just
        // before the third character.
        if (m.hasMatch()) p.position = m.captured(1).toInt() - 1;
        return p;
    }
}

ExpressionBuilder::ExpressionBuilder(const ExpressionSources& sources, QWidget* parent)
    : QDialog(parent), edit_(new QLineEdit(this)), problem_(new QLabel(this)) {
    setObjectName(QStringLiteral("ExpressionBuilder"));
    setWindowTitle(QStringLiteral("Ausdruck bearbeiten"));
    edit_->setObjectName(QStringLiteral("ExprEdit"));
    problem_->setObjectName(QStringLiteral("ProblemLabel"));
    problem_->setStyleSheet(QStringLiteral("color: #b00000"));
    problem_->setWordWrap(true);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Ausdruck :"), this), 0, 0, 1, 3);
    grid->addWidget(edit_, 1, 0, 1, 3);
    grid->addWidget(problem_, 2, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Felder :"), this), 3, 0);
    grid->addWidget(new QLabel(QStringLiteral("Variablen :"), this), 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Funktionen :"), this), 3, 2);
    QStringList variables = sources.variables;
    // The page variables come after the caller's own, in a copy, so the passed sources stay
    // unchanged.
    variables << QStringLiteral("_PAGENO") << QStringLiteral("_PAGETOTAL");
    grid->addWidget(list(QStringLiteral("FieldList"), sources.fields), 4, 0);
    grid->addWidget(list(QStringLiteral("VariableList"), variables), 4, 1);
    grid->addWidget(list(QStringLiteral("FunctionList"), sources.functions), 4, 2);
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKBtn"));
    auto* checkBtn = buttons->addButton(QStringLiteral("Prüfen"), QDialogButtonBox::ActionRole);
    checkBtn->setObjectName(QStringLiteral("CheckBtn"));
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("CancelBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &ExpressionBuilder::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ExpressionBuilder::reject);
    connect(checkBtn, &QPushButton::clicked, this, &ExpressionBuilder::check);
    // A shown problem belongs to the text that was checked, so it goes as soon as the user types.
    connect(edit_, &QLineEdit::textEdited, problem_, &QLabel::clear);
    grid->addWidget(buttons, 5, 0, 1, 3);
    resize(560, 360);
}

QListWidget* ExpressionBuilder::list(const QString& name, const QStringList& entries) {
    auto* w = new QListWidget(this);
    w->setObjectName(name);
    w->addItems(entries);
    // Decided once from the object name, so it has to match the name the constructor passes for
    // the function list; otherwise its entries would be inserted without parentheses.
    const bool functions = name == QStringLiteral("FunctionList");
    connect(w, &QListWidget::itemDoubleClicked, this,
            [this, functions](QListWidgetItem* item) { insertEntry(item->text(), functions); });
    return w;
}

// Inserts at the cursor, replacing a selection. For a function the cursor steps back one place, so
// that UPPER becomes UPPER() with the cursor between the parentheses, ready for the argument.
// Focus returns to the edit because the double click took it to the list.
void ExpressionBuilder::insertEntry(const QString& text, bool function) {
    edit_->insert(function ? text + QStringLiteral("()") : text);
    if (function) edit_->cursorBackward(false);
    edit_->setFocus();
}

// Clears the problem itself, since setText does not emit textEdited.
void ExpressionBuilder::setExpression(const QString& text) {
    edit_->setText(text);
    problem_->clear();
}

QString ExpressionBuilder::expression() const {
    return edit_->text().trimmed();
}

QString ExpressionBuilder::problemText() const {
    return problem_->text();
}

// Returns whether the expression may be accepted, and updates the problem label either way. Empty
// text passes unparsed when allowed; otherwise it goes to the parser like other text.
bool ExpressionBuilder::check() {
    if (expression().isEmpty() && allowEmpty_) {
        problem_->clear();
        return true;
    }
    const auto problem = checkExpression(expression());
    if (!problem) {
        problem_->clear();
        return true;
    }
    problem_->setText(QStringLiteral("Fehler im Ausdruck: ") + problem->message);
    if (problem->position >= 0) {
        // The trimmed text was checked: count from its start within the edit.
        const int lead = static_cast<int>(edit_->text().indexOf(expression()));
        // With two leading blanks before "a+" and an error at index 2 of the trimmed text, the
        // cursor goes to 2 + 2 = 4.
        edit_->setCursorPosition(std::max(0, lead) + problem->position);
    }
    edit_->setFocus();
    return false;
}

// On a failed check the dialog stays open with the problem shown and the text kept.
void ExpressionBuilder::accept() {
    if (check()) QDialog::accept();
}

// Blocks until the dialog is closed. Nullopt means cancelled, which callers must tell apart from
// an empty string: that is an accepted empty expression.
std::optional<QString> ExpressionBuilder::edit(const ExpressionSources& sources,
                                               const QString& text, bool allowEmpty,
                                               QWidget* parent) {
    ExpressionBuilder dialog(sources, parent);
    dialog.setAllowEmpty(allowEmpty);
    dialog.setExpression(text);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.expression();
}

}  // namespace portiva::report::designer
