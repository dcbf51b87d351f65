/*
 * Builds a modal notice whose result is thrown away, plus the button row that `TEditPict` puts
 * under its own notice. The caller runs the dialog through `ExecGraphicDialog`, which blocks in
 * `exec()` until a button, Escape or the title bar closes it.
 */
#include "edit_graph.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace plenvo {

// The buttons already belong to `dialog`, but the returned row has no parent until the caller adds
// it to a layout.
QHBoxLayout* placeholderButtons(QDialog& dialog) {
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), &dialog);
    ok->setObjectName(QStringLiteral("OKBtn"));
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    ok->setDefault(true);
    // Without this, a focused Abbrechen button would take over as default and answer Enter in
    // place of OK.
    cancel->setAutoDefault(false);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

TEdit_Graph::TEdit_Graph(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Edit_Graph"));
    setWindowTitle(QStringLiteral("Graphic-Element"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("Sorry, keine Graphic-Elemente in dieser Version !"));
    text->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(text);
    layout->addSpacing(12);
    layout->addLayout(placeholderButtons(*this));
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool TEdit_Graph::ExecGraphicDialog(bool isNew) {
    isNew_ = isNew;
    exec();
    return false;
}

}  // namespace plenvo
