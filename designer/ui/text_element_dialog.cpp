/*
 * Moves an element between the designer's context and the shared controls. activateText loads the
 * controls and the working font, chooseFont alters that font alone, and writeElement puts
 * everything into the element record in one go. Until then the record is untouched, which is why
 * reject has nothing to undo.
 */
#include "text_element_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "designer/model/designer_context.h"
#include "designer/model/units.h"
#include "radio_group.h"

namespace plenvo {

// The position in this list is the stored orient value, in steps of 90°, so the order must not
// change.
QStringList orientationItems() {
    return {QStringLiteral("0 Grad"), QStringLiteral("90 Grad"), QStringLiteral("180 Grad"),
            QStringLiteral("270 Grad")};
}

int orientationIndex(int orient) {
    return orient >= 1 && orient <= 3 ? orient : 0;
}

TTextElementDialog::TTextElementDialog(DesignerContext& context, const QString& textLabel,
                                       const QString& orientCaption, QWidget* parent)
    : QDialog(parent),
      context_(context),
      textLabel_(new QLabel(textLabel, this)),
      LabeledEdit1(new QLineEdit(this)),
      OrientBox(new TRadioGroup(orientCaption, orientationItems(), 4, this)),
      Button3(new QPushButton(QStringLiteral("Font"), this)) {
    LabeledEdit1->setObjectName(QStringLiteral("LabeledEdit1"));
    textLabel_->setObjectName(QStringLiteral("LabeledEdit1Label"));
    textLabel_->setBuddy(LabeledEdit1);
    OrientBox->setObjectName(QStringLiteral("OrientBox"));
    Button3->setObjectName(QStringLiteral("Button3"));
    // Otherwise Enter in the text field could press this button and open the font choice.
    Button3->setAutoDefault(false);
    connect(Button3, &QPushButton::clicked, this, &TTextElementDialog::chooseFont);
}

// QDialog routes Escape and closing the window here as well, so one override covers every way of
// cancelling.
void TTextElementDialog::reject() {
    emit cancelled();
    QDialog::reject();
}

void TTextElementDialog::activateText(bool isNew) {
    isNew_ = isNew;
    if (!font_) font_.emplace();
    const tItemDat& item = context_.itemDat();
    if (isNew) {
        LabeledEdit1->clear();
        *font_ = ElementFont::pageDefault(context_.pageDat());
        OrientBox->setItemIndex(0);
    } else {
        LabeledEdit1->setText(item.text);
        *font_ = ElementFont::ofItem(item);
        OrientBox->setItemIndex(orientationIndex(item.orient));
    }
    LabeledEdit1->setFocus();
}

void TTextElementDialog::chooseFont() {
    if (!font_) font_.emplace();
    font_->take(chooser_(font_->toQFont(), this));
}

bool TTextElementDialog::turned() const {
    const int k = OrientBox->ItemIndex();
    return k == 1 || k == 3;
}

// Goes by the orientation stored in the element, whereas turned() goes by the one now selected in
// the group.
double TTextElementDialog::extentAlongText() const {
    const tItemDat& item = context_.itemDat();
    const int k = item.orient;
    return k == 1 || k == 3 ? item.sizeyInch() : item.sizexInch();
}

void TTextElementDialog::writeElement(int kind, const QString& text) {
    tItemDat& item = context_.itemDat();
    item.action = static_cast<std::uint8_t>(kind);
    item.text = text;
    if (!font_) font_ = ElementFont::pageDefault(context_.pageDat());
    font_->writeTo(item);
    item.fwidth = 0;
    // With nothing selected the index is -1, which is stored as 0°.
    item.orient = static_cast<std::uint8_t>(std::max(OrientBox->ItemIndex(), 0));
    const QSizeF extent = measureText(*this, *font_, text);
    // A text measuring 0.31 by 0.17 inch gets sizex 0.17 and sizey 0.31 at 90° or 270°.
    if (turned()) {
        item.setSizexInch(extent.height());
        item.setSizeyInch(extent.width());
    } else {
        item.setSizexInch(extent.width());
        item.setSizeyInch(extent.height());
    }
}

}  // namespace plenvo
