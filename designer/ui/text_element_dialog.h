// The common part of the two text element dialogs (static text and expression text).
//
// Both edit the current element `tItemDat` of the designer's context and nothing else; storing
// the element is the caller's work. Both have the text field `LabeledEdit1` with its label, the
// orientation group `OrientBox` and the font button `Button3`, and own a font object (created at
// the first activation and kept), which holds the font the element will get. Activation fills
// the controls for a new element (empty text, the page's default text font, 0°) or from the
// element; confirming writes the kind, text, font, orientation and the sizes measured on the
// dialog's screen. Cancelling (button, Escape, closing the window) leaves `tItemDat` untouched
// and emits `cancelled`, on which the main window clears its action panel.
//
// A dialog is created once and reused; the records are borrowed from the context, which outlives
// it. GUI thread only.
#pragma once

#include <QDialog>
#include <optional>

#include "element_font.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace plenvo {

class DesignerContext;
class TRadioGroup;

class TTextElementDialog : public QDialog {
    Q_OBJECT
  public:
    TTextElementDialog(DesignerContext& context, const QString& textLabel,
                       const QString& orientCaption, QWidget* parent);

    // Stands in for the system font dialog (tests).
    void setFontChooser(FontChooser chooser) { chooser_ = std::move(chooser); }
    // The font the element will get; empty before the first activation.
    const std::optional<ElementFont>& font() const { return font_; }

    void reject() override;

  signals:
    void cancelled();

  protected:
    // Activation steps shared by both dialogs.
    void activateText(bool isNew);
    // Writes kind, text, font, fwidth 0, orientation and the measured sizes of `text`.
    void writeElement(int kind, const QString& text);
    // The extent along the text of the element, inches (sizey when turned by 90° or 270°).
    double extentAlongText() const;
    bool turned() const;  // 90° or 270°

    DesignerContext& context_;
    bool isNew_ = false;
    QLabel* textLabel_;
    QLineEdit* LabeledEdit1;
    TRadioGroup* OrientBox;
    QPushButton* Button3;

  private:
    void chooseFont();

    std::optional<ElementFont> font_;
    FontChooser chooser_ = platformFontChooser();
};

// The orientation choices of the text and barcode dialogs.
QStringList orientationItems();
// The orientation item for an element's `orient` (anything but 1 to 3 is 0°).
int orientationIndex(int orient);

}  // namespace plenvo
