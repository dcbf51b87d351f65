// Report variables ("Variablen"): name, the value stored as the record pointer moves, the
// initial value, the calculation with its reset, and whether the variable is released after the
// report. Variables are added and removed; names must be unique and values parse.
#pragma once

#include <QDialog>
#include <optional>
#include <vector>

#include "runner/report/designer/expression_builder.h"
#include "runner/report/layout_model.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;

namespace portiva::report::designer {

struct DesignerPrompts;

class VariableDialog : public QDialog {
    Q_OBJECT
  public:
    VariableDialog(std::vector<ReportVariable> variables, const ExpressionSources& sources,
                   const DesignerPrompts& prompts, QWidget* parent = nullptr);

    std::vector<ReportVariable> variables() const { return variables_; }

    static std::optional<std::vector<ReportVariable>> edit(
        const std::vector<ReportVariable>& variables, const ExpressionSources& sources,
        const DesignerPrompts& prompts, QWidget* parent);

  public slots:
    void accept() override;
    void addVariable();
    void removeVariable();

  private:
    void showList();
    void showCurrent();
    void takeCurrent();

    std::vector<ReportVariable> variables_;
    const ExpressionSources& sources_;
    const DesignerPrompts& prompts_;
    QListWidget* list_;
    QLineEdit* name_;
    QLineEdit* value_;
    QLineEdit* initial_;
    QComboBox* calculation_;
    QComboBox* reset_;
    QCheckBox* release_;
    int shown_ = -1;
};

}  // namespace portiva::report::designer
