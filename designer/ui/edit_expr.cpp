/*
 * Builds a modal dialog around the text, font and orientation controls of its base class and adds
 * an alignment choice and a width in millimetres. ExecExprDialog first fills the controls from the
 * context's tItemDat, or with defaults for a new element, and then runs the dialog. The OK button
 * leads to confirm, which checks the input, writes it back to the same tItemDat and closes. The
 * caller therefore finds the result in the context, not in a return value.
 */
#include "edit_expr.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "designer/model/designer_context.h"
#include "designer/model/template_columns.h"
#include "designer/model/units.h"
#include "expression_field.h"
#include "float_edit.h"
#include "radio_group.h"

namespace plenvo {

TEdit_Expr::TEdit_Expr(DesignerContext& context, QWidget* parent)
    : TTextElementDialog(context, QStringLiteral("Ausdruck:"),
                         QStringLiteral(" Schrift-Orientierung "), parent),
      AlignBox(new TRadioGroup(QStringLiteral(" Text-Ausrichtung "),
                               {QStringLiteral("linksbündig"), QStringLiteral("mittig zentriert"),
                                QStringLiteral("rechtsbündig")},
                               1, this)),
      StrWidth(new TFloatEdit(this)),
      OKBtn(new QPushButton(QStringLiteral("OK"), this)),
      CancelBtn(new QPushButton(QStringLiteral("Abbrechen"), this)) {
    setObjectName(QStringLiteral("Edit_Expr"));
    setWindowTitle(QStringLiteral("dynamischer Textausdruck"));
    AlignBox->setObjectName(QStringLiteral("AlignBox"));
    AlignBox->setItemIndex(0);
    StrWidth->setObjectName(QStringLiteral("StrWidth"));
    StrWidth->setMinDecimals(1);
    StrWidth->setMaxDecimals(1);
    StrWidth->setMaxLength(5);
    StrWidth->setAllowNeg(false);
    StrWidth->setAlignment(Qt::AlignRight);
    StrWidth->setFixedWidth(StrWidth->fontMetrics().horizontalAdvance(QStringLiteral("00000,0")) +
                            16);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // Without this, Cancel would become the default button while it has the focus, and Return
    // would discard the input instead of pressing OK.
    CancelBtn->setAutoDefault(false);
    OKBtn->setDefault(true);

    auto* width = new QHBoxLayout;
    width->addWidget(new QLabel(QStringLiteral("Breite des Schriftzuges:"), this));
    width->addWidget(StrWidth);
    width->addWidget(new QLabel(QStringLiteral("mm"), this));
    width->addStretch();
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(Button3);
    fontRow->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(textLabel_);
    layout->addWidget(LabeledEdit1);
    layout->addWidget(OrientBox);
    layout->addLayout(fontRow);
    layout->addWidget(AlignBox);
    layout->addLayout(width);
    layout->addLayout(buttons);
    LabeledEdit1->setMinimumWidth(360);
    layout->setSizeConstraint(QLayout::SetFixedSize);  // fixed dialog border

    attachExpressionEditing(*LabeledEdit1, context_.dataConnect());
    connect(OKBtn, &QPushButton::clicked, this, &TEdit_Expr::confirm);
    connect(CancelBtn, &QPushButton::clicked, this, &TEdit_Expr::reject);
}

// The controls must be filled before exec, because the dialog object is reused and would otherwise
// show the previous element. True means confirm has already written tItemDat.
bool TEdit_Expr::ExecExprDialog(bool isNew) {
    activateExpr(isNew);
    return exec() == QDialog::Accepted;
}

void TEdit_Expr::activateExpr(bool isNew) {
    activateText(isNew);
    const tItemDat& item = context_.itemDat();
    if (isNew) {
        StrWidth->setValue(10);  // the alignment keeps its previous choice
    } else {
        // The width is shown in whole millimetres: an extent of 1 inch gives 25.4 and appears as
        // 25.
        StrWidth->setValue(static_cast<double>(roundHalfEven(extentAlongText() * kMmPerInch)));
        AlignBox->setItemIndex(item.alignment());
    }
}

// Both checks come before the first write, so refused input leaves tItemDat as it was.
void TEdit_Expr::confirm() {
    const QString expression = LabeledEdit1->text();
    if (expression.isEmpty()) return;
    const double widthMm = StrWidth->Value();
    if (widthMm < 1) return;
    writeElement(acExpression, expression);
    tItemDat& item = context_.itemDat();
    item.flags = 0;
    // The width runs along the text, so a turned text keeps it in the vertical size. 50 mm is
    // stored as about 1.97 inch.
    if (turned()) {
        item.setSizeyInch(widthMm / kMmPerInch);
    } else {
        item.setSizexInch(widthMm / kMmPerInch);
    }
    const int align = AlignBox->ItemIndex();
    // Only 1 and 2 pass through; every other index, including a negative one, is stored as 0, the
    // left alignment.
    item.setAlignment(align == 1 || align == 2 ? align : 0);
    accept();
}

}  // namespace plenvo
