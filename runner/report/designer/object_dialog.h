// The properties of one layout object ("Eigenschaften"): its text, expression or picture, the
// format clause and alignment, font, pen, fill, corner curvature, "print when" with "remove
// line if blank", stretch and position, and for fields the calculation and its reset.
//
// Edits a copy of the model's object and gives it back when confirmed; controls that do not
// apply to the object's kind are hidden. Expressions go through the expression builder (an
// expression that does not parse is never taken).
#pragma once

#include <QColor>
#include <QDialog>
#include <optional>

#include "runner/report/designer/expression_builder.h"
#include "runner/report/layout_model.h"

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QGridLayout;
class QLineEdit;
class QSpinBox;

namespace portiva::report::designer {

struct DesignerPrompts;

class ObjectDialog : public QDialog {
    Q_OBJECT
  public:
    ObjectDialog(const LayoutObject& object, const ExpressionSources& sources,
                 const DesignerPrompts& prompts, QWidget* parent = nullptr);

    LayoutObject object() const;

    static std::optional<LayoutObject> edit(const LayoutObject& object,
                                            const ExpressionSources& sources,
                                            const DesignerPrompts& prompts, QWidget* parent);

  public slots:
    void accept() override;

  private:
    // The rows for each part of the object, as far as its kind has them.
    void addContentRows(const LayoutObject& object);
    void addFontRows(const LayoutObject& object);
    void addPenRows(const LayoutObject& object);
    void addFillRows(const LayoutObject& object);
    void addPrintRows(const LayoutObject& object);
    void addCalculationRows(const LayoutObject& object);
    // A captioned row of the grid.
    void put(const QString& caption, QWidget* w);
    // A colour button with its "Standard" button; `standardColour` is what the standard looks like.
    QWidget* colourRow(const char* name, Colour& colour, QColor standardColour);
    QLineEdit* expressionRow(const QString& caption, const char* name, const std::string& text,
                             bool allowEmpty);

    QGridLayout* grid_ = nullptr;
    int row_ = 0;
    LayoutObject original_;
    Colour penColour_;
    Colour fillColour_;
    const ExpressionSources& sources_;
    const DesignerPrompts& prompts_;
    QLineEdit* text_ = nullptr;
    QLineEdit* expression_ = nullptr;
    QLineEdit* format_ = nullptr;
    QComboBox* align_ = nullptr;
    QFontComboBox* face_ = nullptr;
    QSpinBox* size_ = nullptr;
    QCheckBox* bold_ = nullptr;
    QCheckBox* italic_ = nullptr;
    QCheckBox* underline_ = nullptr;
    QComboBox* penSize_ = nullptr;
    QComboBox* penPattern_ = nullptr;
    QComboBox* fill_ = nullptr;
    QSpinBox* curvature_ = nullptr;
    QLineEdit* printWhen_ = nullptr;
    QCheckBox* removeBlank_ = nullptr;
    QCheckBox* stretch_ = nullptr;
    QComboBox* position_ = nullptr;
    QComboBox* calculation_ = nullptr;
    QComboBox* reset_ = nullptr;
};

}  // namespace portiva::report::designer
