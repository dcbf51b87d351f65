/*
 * Arranges the inherited text, orientation and `Button3` widgets around its own two buttons and
 * commits the element on OK. `ExecTextDialog` runs `activateText` before the modal loop, and
 * `confirm` writes the element before it accepts, so the caller sees the finished element when
 * `true` comes back.
 */
#include "edit_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "designer/model/template_columns.h"
#include "radio_group.h"

namespace plenvo {

TEdit_Text::TEdit_Text(DesignerContext& context, QWidget* parent)
    : TTextElementDialog(context, QStringLiteral("Text:"), QStringLiteral("Schrift-Ausrichtung"),
                         parent),
      ButOK(new QPushButton(QStringLiteral("OK"), this)),
      ButAbort(new QPushButton(QStringLiteral("Abbruch"), this)) {
    setObjectName(QStringLiteral("Edit_Text"));
    setWindowTitle(QStringLiteral("Statischer Text"));
    ButOK->setObjectName(QStringLiteral("ButOK"));
    ButAbort->setObjectName(QStringLiteral("ButAbort"));
    ButOK->setAutoDefault(false);
    ButAbort->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button3);
    buttons->addStretch();
    buttons->addWidget(ButOK);
    buttons->addWidget(ButAbort);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(textLabel_);
    layout->addWidget(LabeledEdit1);
    layout->addWidget(OrientBox);
    layout->addStretch();
    layout->addLayout(buttons);
    // Sets only the starting size: a hint of 300 × 180 opens as 420 × 180, and the user can still
    // resize the window.
    resize(sizeHint().expandedTo(QSize(420, 0)));

    connect(ButOK, &QPushButton::clicked, this, &TEdit_Text::confirm);
    connect(ButAbort, &QPushButton::clicked, this, &TEdit_Text::reject);
}

bool TEdit_Text::ExecTextDialog(bool isNew) {
    activateText(isNew);
    return exec() == QDialog::Accepted;
}

void TEdit_Text::confirm() {
    const QString text = LabeledEdit1->text();
    // Only a text of length zero is held back; spaces count as text.
    if (text.isEmpty()) return;
    writeElement(acStaticText, text);
    accept();
}

}  // namespace plenvo
