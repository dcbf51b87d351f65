// Data grouping ("Datengruppierung"): the layout's groups, outermost first, each with its
// expression and whether it starts on a new page or column, sets the page number back to 1 and
// repeats its header on every page. Groups are added, removed and moved up or down; an
// expression that does not parse is refused (the dialog stays open with the engine's message).
#pragma once

#include <QDialog>
#include <optional>
#include <vector>

#include "runner/report/designer/expression_builder.h"
#include "runner/report/designer/layout_document.h"

class QCheckBox;
class QLineEdit;
class QListWidget;

namespace portiva::report::designer {

struct DesignerPrompts;

class GroupDialog : public QDialog {
    Q_OBJECT
  public:
    GroupDialog(std::vector<GroupEntry> groups, const ExpressionSources& sources,
                const DesignerPrompts& prompts, QWidget* parent = nullptr);

    std::vector<GroupEntry> groups() const { return groups_; }

    static std::optional<std::vector<GroupEntry>> edit(const std::vector<GroupEntry>& groups,
                                                       const ExpressionSources& sources,
                                                       const DesignerPrompts& prompts,
                                                       QWidget* parent);

  public slots:
    void accept() override;
    void addGroup();
    void removeGroup();
    void moveGroup(int by);

  private:
    void showList();
    void showCurrent();
    void takeCurrent();

    std::vector<GroupEntry> groups_;
    const ExpressionSources& sources_;
    const DesignerPrompts& prompts_;
    QListWidget* list_;
    QLineEdit* expression_;
    QCheckBox* newPage_;
    QCheckBox* newColumn_;
    QCheckBox* resetPage_;
    QCheckBox* reprint_;
    int shown_ = -1;
};

}  // namespace portiva::report::designer
