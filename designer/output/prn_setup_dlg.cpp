/*
 * Builds the printer settings dialog and moves its choices to and from the context's printer
 * settings. Showing it fills the controls through `Activate`; OK runs `accept`, which writes them
 * back, while Cancel writes nothing. The setup button calls the function given to the constructor,
 * which works on the printer directly and not through the controls.
 */
#include "prn_setup_dlg.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>

#include "designer/model/designer_context.h"

namespace plenvo {

PrinterSetup qtPrinterSetup(QPrinter& printer) {
    // The function keeps a reference to the printer, which must therefore outlive it.
    return [&printer](QWidget* parent) {
        QPrintDialog dialog(&printer, parent);
        dialog.setObjectName(QStringLiteral("PrinterSetupDialog"));
        dialog.setWindowTitle(QStringLiteral("Drucker-Einrichtung"));
        // This replaces the dialog's whole option set, so Qt's default options, such as the page
        // range, are switched off.
        dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
        // Setting up prints nothing: the dialog's confirming button says so.
        if (auto* box = dialog.findChild<QDialogButtonBox*>()) {
            if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) ok->setText("OK");
        }
        // The result is not needed: on acceptance the dialog has already written the choice to the
        // printer.
        dialog.exec();
    };
}

TPrnSetupDlg::TPrnSetupDlg(DesignerContext& context, PrinterSetup setup, QWidget* parent)
    : QDialog(parent), context_(context), setup_(std::move(setup)) {
    setObjectName(QStringLiteral("PrnSetupDlg"));
    setWindowTitle(QStringLiteral("Drucker-Einstellungen"));
    auto* layout = new QVBoxLayout(this);

    SetupBtn = new QPushButton(QStringLiteral("Drucker-Einrichtung"), this);
    SetupBtn->setObjectName(QStringLiteral("SetupBtn"));
    layout->addWidget(SetupBtn);

    RadioGroup1 = new QGroupBox(QStringLiteral(" mit Vorlage speichern: "), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto* group = new QVBoxLayout(RadioGroup1);
    choices_ = new QButtonGroup(this);
    const QString texts[3] = {QStringLiteral("Nur Papier-Orientierung"),
                              QStringLiteral("Drucker und Papier-Orientierung"),
                              QStringLiteral("Drucker und alle Einstellungen")};
    for (int i = 0; i < 3; ++i) {
        Choice[i] = new QRadioButton(texts[i], RadioGroup1);
        Choice[i]->setObjectName(QStringLiteral("RadioGroup1Item%1").arg(i));
        // The explicit id makes `checkedId` equal the choice's index; ids given out by Qt itself
        // would be negative.
        choices_->addButton(Choice[i], i);
        group->addWidget(Choice[i]);
    }
    layout->addWidget(RadioGroup1);

    CheckBox1 = new QCheckBox(QStringLiteral("Pause vor jeder Druckseite"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(QStringLiteral("Druck ohne Dialog-Box"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    layout->addWidget(CheckBox1);
    layout->addWidget(CheckBox2);

    auto* buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Abbrechen"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);

    connect(SetupBtn, &QPushButton::clicked, this, [this] {
        // Calling an empty `std::function` would throw, so without a setup function the button
        // does nothing.
        if (setup_) setup_(this);
    });
    connect(OKBtn, &QPushButton::clicked, this, &TPrnSetupDlg::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &TPrnSetupDlg::reject);
}

// Gives -1 as long as no radio button is checked, as before the first `Activate`.
int TPrnSetupDlg::ItemIndex() const {
    return choices_->checkedId();
}

// An index outside 0 to 2 is ignored and the current choice stays.
void TPrnSetupDlg::setItemIndex(int index) {
    if (index >= 0 && index < 3) Choice[index]->setChecked(true);
}

void TPrnSetupDlg::Activate() {
    const tPrndat& prn = context_.prnDat();
    // `storeAll` is tested first, so it shows choice 2 whatever `storePrinter` says.
    setItemIndex(prn.storeAll ? 2 : prn.storePrinter ? 1 : 0);
    CheckBox1->setChecked(prn.pauseEachPage);
    CheckBox2->setChecked(prn.noDialog);
}

void TPrnSetupDlg::showEvent(QShowEvent* event) {
    // Filled before the base class handles the event; values left over from a cancelled opening
    // are overwritten here.
    Activate();
    QDialog::showEvent(event);
}

void TPrnSetupDlg::accept() {
    tPrndat& prn = context_.prnDat();
    // The capture happens for every choice, even 0; the flags below only say what is to be stored.
    prn.captureCurrentPrinter();
    const int choice = ItemIndex();
    // Choice 0 clears both flags, 1 sets `storePrinter` alone, and 2 sets both.
    prn.storePrinter = choice >= 1;
    prn.storeAll = choice == 2;
    prn.pauseEachPage = CheckBox1->isChecked();
    prn.noDialog = CheckBox2->isChecked();
    // Closing comes last, so the settings are complete when the dialog reports that it was
    // accepted.
    QDialog::accept();
}

}  // namespace plenvo
