/*
 * Lets the user edit the page layout of a template: label size, margins, gaps, counts, print order
 * and cut marks. ExecPageDialog loads the controls through fill and runs the dialog; confirm
 * checks the label size and writes the controls back to the context's page data, a step that
 * Cancel skips. The controls hold millimetres, the page data is set in inches and the paper setup
 * uses thousandths of an inch, so values are converted at each crossing. Between loading and OK,
 * choosePaper and chooseSheet may change the controls. warnUnlessFits compares the layout with the
 * paper but never blocks OK.
 */
#include "page_dialog.h"

#include <algorithm>

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "designer/model/designer_context.h"
#include "designer/model/message_port.h"
#include "designer/model/template_columns.h"
#include "designer/model/units.h"
#include "float_edit.h"
#include "page_setup_port.h"
#include "radio_group.h"
#include "sheet_catalog_dialog.h"

namespace plenvo {
namespace {

// Both limits are themselves allowed: 5,00 and 250,00 pass, 4,99 does not. The error text in
// confirm repeats these numbers and has to change with them.
constexpr double kMinLabelMm = 5;
constexpr double kMaxLabelMm = 250;
constexpr int kMaxLabels = 32;

// `maxLength` counts characters including the decimal comma: 6 leaves room for "250,00", 5 for
// "99,99". Negative input is switched off, as margins and gaps are distances from an edge or a
// neighbour.
TFloatEdit* lengthField(QWidget* parent, const char* name, int maxLength) {
    auto* f = new TFloatEdit(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setMinDecimals(2);
    f->setMaxDecimals(2);
    f->setAllowNeg(false);
    f->setMaxLength(maxLength);
    f->setAlignment(Qt::AlignRight);
    f->setFixedWidth(f->fontMetrics().horizontalAdvance(QStringLiteral("0000,00")) + 16);
    return f;
}

QSpinBox* countField(QWidget* parent, const char* name) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    // The lower bound 1 keeps `count - 1` in warnUnlessFits from going negative, and the upper one
    // lets confirm narrow the value to 8 bits without loss.
    s->setRange(1, kMaxLabels);
    return s;
}

QLabel* mm(QWidget* parent) {
    return new QLabel(QStringLiteral("mm"), parent);
}

// Thousandths of an inch of a length in millimetres, to the nearest whole number.
int thousandths(double millimetres) {
    // For example 5 mm is 196.85 thousandths and becomes 197.
    return static_cast<int>(roundHalfEven(millimetres * 1000 / kMmPerInch));
}

}  // namespace

// The controls are created with the dialog as parent, so Qt deletes them with it. They must exist
// before labelSizeGroup and arrangementGroup run, since those only place them in layouts.
TPageDialog::TPageDialog(DesignerContext& context, PageSetupPort& pageSetup, QWidget* parent)
    : QDialog(parent),
      context_(context),
      pageSetup_(pageSetup),
      LabSizeX(lengthField(this, "LabSizeX", 6)),
      LabSizeY(lengthField(this, "LabSizeY", 6)),
      PageOfsX(lengthField(this, "PageOfsX", 5)),
      PageOfsY(lengthField(this, "PageOfsY", 5)),
      GapX(lengthField(this, "GapX", 5)),
      GapY(lengthField(this, "GapY", 5)),
      LabCntX(countField(this, "LabCntX")),
      LabCntY(countField(this, "LabCntY")),
      RadioGroup1(new TRadioGroup(
          QStringLiteral(" Druck-Reihenfolge : "),
          {QStringLiteral("Waagerecht-Senkrecht"), QStringLiteral("Senkrecht-Waagerecht")}, 2,
          this)),
      RadioGroup2(new TRadioGroup(QStringLiteral(" Schnittmarken : "),
                                  {QStringLiteral("keine"), QStringLiteral("nur Vorschau"),
                                   QStringLiteral("Vorschau und Druck")},
                                  3, this)),
      Button1(new QPushButton(QStringLiteral("Seitenformat"), this)),
      Button2(new QPushButton(QStringLiteral("Bogen-Katalog"), this)),
      catalog_(new TSheetCatalogDialog(context.messages(), this)),
      OKBtn(new QPushButton(QStringLiteral("OK"), this)),
      CancelBtn(new QPushButton(QStringLiteral("Abbrechen"), this)) {
    setObjectName(QStringLiteral("PageDialog"));
    setWindowTitle(QStringLiteral("Vorlage einrichten"));
    LabSizeX->setLeaveOnEnter(true);
    LabSizeY->setLeaveOnEnter(true);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup2->setObjectName(QStringLiteral("RadioGroup2"));
    Button1->setObjectName(QStringLiteral("Button1"));
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // Push buttons in a QDialog are auto-default and would take over the Enter key when focused.
    // With this off for the other buttons, OK stays the default.
    Button1->setAutoDefault(false);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    CancelBtn->setAutoDefault(false);
    OKBtn->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(labelSizeGroup());
    layout->addWidget(arrangementGroup());
    layout->addWidget(RadioGroup1);
    layout->addWidget(RadioGroup2);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);  // fixed dialog border

    connect(Button1, &QPushButton::clicked, this, &TPageDialog::choosePaper);
    connect(Button2, &QPushButton::clicked, this, &TPageDialog::chooseSheet);
    // Connected to confirm and not to accept, so that a refused label size keeps the dialog open.
    connect(OKBtn, &QPushButton::clicked, this, &TPageDialog::confirm);
    connect(CancelBtn, &QPushButton::clicked, this, &TPageDialog::reject);
}

QWidget* TPageDialog::labelSizeGroup() {
    auto* group = new QGroupBox(QStringLiteral(" Label-Maße : "), this);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Label-Breite :"), group), 0, 0);
    grid->addWidget(LabSizeX, 0, 1);
    grid->addWidget(mm(group), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Label Höhe :"), group), 1, 0);
    grid->addWidget(LabSizeY, 1, 1);
    grid->addWidget(mm(group), 1, 2);
    // Column 3 holds no widget; it takes the spare width and so keeps the fields to the left.
    grid->setColumnStretch(3, 1);
    return group;
}

QWidget* TPageDialog::arrangementGroup() {
    auto* group = new QGroupBox(QStringLiteral("  Label-Anordnung :  "), this);
    auto* grid = new QGridLayout(group);
    // Columns: row label, margin label, margin, unit, count, gap, unit.
    grid->addWidget(new QLabel(QStringLiteral("Rand :"), group), 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Anzahl :"), group), 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("Abstand :"), group), 0, 5, 1, 2);
    struct Row {
        const char* name;
        const char* side;
        TFloatEdit* margin;
        QSpinBox* count;
        TFloatEdit* gap;
    };
    // The two axes share the code below; each row ties a margin, a count and a gap of the same
    // direction together.
    const Row rows[] = {{"horizontal :", "links:", PageOfsX, LabCntX, GapX},
                        {"vertikal :", "oben:", PageOfsY, LabCntY, GapY}};
    int r = 1;
    for (const Row& row : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(row.name), group), r, 0);
        grid->addWidget(new QLabel(QString::fromUtf8(row.side), group), r, 1);
        grid->addWidget(row.margin, r, 2);
        grid->addWidget(mm(group), r, 3);
        grid->addWidget(row.count, r, 4);
        grid->addWidget(row.gap, r, 5);
        grid->addWidget(mm(group), r, 6);
        ++r;
    }
    grid->setHorizontalSpacing(8);
    return group;
}

// Reloads the controls on each run, so edits from a cancelled run do not come back. True means
// that confirm has stored the values.
bool TPageDialog::ExecPageDialog(bool isNew) {
    fill(isNew);
    return exec() == QDialog::Accepted;
}

void TPageDialog::fill(bool isNew) {
    const tPageDat& page = context_.pageDat();
    TFloatEdit* const lengths[] = {LabSizeX, LabSizeY, PageOfsX, PageOfsY, GapX, GapY};
    if (isNew) {
        // A new template starts with size 0, which lies below the minimum, so OK is refused until
        // a size has been entered or taken from the catalogue.
        for (TFloatEdit* f : lengths)
            f->setValue(0);
        LabCntX->setValue(1);
        LabCntY->setValue(1);
        RadioGroup1->setItemIndex(0);
        RadioGroup2->setItemIndex(0);
    } else {
        // Must list the values in the same order as `lengths`, since the loop pairs them by index.
        const double inches[] = {page.widthInch(),   page.heightInch(), page.lmarginInch(),
                                 page.tmarginInch(), page.hgapInch(),   page.vgapInch()};
        for (int i = 0; i < 6; ++i)
            lengths[i]->setValue(inches[i] * kMmPerInch);
        LabCntX->setValue(page.across);
        LabCntY->setValue(page.down);
        RadioGroup1->setItemIndex(page.flags & flag::kLayoutByColumn ? 1 : 0);
        int cut = 0;
        // The print bit is tested last and wins: confirm stores both bits for "Vorschau und
        // Druck", and that pair has to read back as 2.
        if (page.flags & flag::kLayoutCutPreview) cut = 1;
        if (page.flags & flag::kLayoutCutPrint) cut = 2;
        RadioGroup2->setItemIndex(cut);
    }
    LabSizeX->setFocus();
}

// The size is checked before the first write, so a refused OK leaves the page data untouched.
void TPageDialog::confirm() {
    const double width = LabSizeX->Value();
    const double height = LabSizeY->Value();
    auto outside = [](double v) { return v < kMinLabelMm || v > kMaxLabelMm; };
    if (outside(width) || outside(height)) {
        context_.messages().error(
            QStringLiteral("Achtung\nLabel-Größe nicht im erlaubten Bereich\nminimal : 5*5 mm, "
                           "maximal : 250 * 250 mm"));
        return;
    }
    tPageDat& page = context_.pageDat();
    page.setWidthInch(width / kMmPerInch);
    page.setHeightInch(height / kMmPerInch);
    page.setHgapInch(GapX->Value() / kMmPerInch);
    page.setVgapInch(GapY->Value() / kMmPerInch);
    page.setLmarginInch(PageOfsX->Value() / kMmPerInch);
    page.setTmarginInch(PageOfsY->Value() / kMmPerInch);
    page.across = static_cast<std::uint8_t>(LabCntX->value());
    page.down = static_cast<std::uint8_t>(LabCntY->value());
    // Built up from 0 and then assigned as a whole, so a choice that was switched off also loses
    // its bit.
    int flags = 0;
    if (RadioGroup1->ItemIndex() == 1) flags += flag::kLayoutByColumn;
    if (RadioGroup2->ItemIndex() == 1) flags += flag::kLayoutCutPreview;
    if (RadioGroup2->ItemIndex() == 2) flags += flag::kLayoutCutPreview | flag::kLayoutCutPrint;
    page.flags = flags;
    // Set on each accepted OK, even when no value differs from before.
    context_.dataServer().Modified = true;
    // The paper is checked on OK as well, so that a layout wider or taller than the paper is
    // told also when the paper dialog was never opened; it only warns. Against the paper's
    // edges, where preview and print stop placing labels.
    if (auto paper = pageSetup_.current()) {
        // With both at zero the check uses the full paper width and height. The left and top
        // margins come from the fields anyway.
        paper->right = paper->bottom = 0;
        warnUnlessFits(*paper);
    }
    accept();
}

void TPageDialog::choosePaper() {
    PaperSetup setup;
    setup.left = thousandths(PageOfsX->Value());
    setup.top = thousandths(PageOfsY->Value());
    if (!pageSetup_.exec(setup, this)) return;
    // The way through whole thousandths can shift a margin slightly: 10 mm goes out as 394 and
    // comes back as 10.0076 mm.
    PageOfsX->setValue(setup.left * kMmPerInch / 1000);
    PageOfsY->setValue(setup.top * kMmPerInch / 1000);

    // Comes after the margins are set, because the check reads them from the fields. Here the
    // right and bottom margins of the chosen setup count as well, unlike on OK.
    warnUnlessFits(setup);
}

void TPageDialog::chooseSheet() {
    if (const auto sheet = catalog_->choose()) applySheet(*sheet);
}

// Fills the controls alone; the page data waits for OK. The paper size, however, goes to the page
// setup at once.
void TPageDialog::applySheet(const LabelSheet& sheet) {
    LabSizeX->setValue(sheet.width);
    LabSizeY->setValue(sheet.height);
    PageOfsX->setValue(sheet.left);
    PageOfsY->setValue(sheet.top);
    // The gap fields take no negative values, so a negative gap from the sheet is entered as 0.
    GapX->setValue(std::max(0.0, sheet.gapX()));
    GapY->setValue(std::max(0.0, sheet.gapY()));
    LabCntX->setValue(sheet.across);
    LabCntY->setValue(sheet.down);
    pageSetup_.setPaper(sheet.paperWidth, sheet.paperHeight);
}

// A row of n labels has n - 1 gaps: margin 5, three labels of 60 and gap 2 need 5 + 180 + 4 = 189
// mm, or 7441 thousandths. The sum is formed in millimetres and rounded once, so rounding errors
// do not add up.
void TPageDialog::warnUnlessFits(const PaperSetup& setup) {
    const int across = LabCntX->value();
    const int down = LabCntY->value();
    const int neededWidth =
        thousandths(PageOfsX->Value() + LabSizeX->Value() * across + GapX->Value() * (across - 1));
    const int neededHeight =
        thousandths(PageOfsY->Value() + LabSizeY->Value() * down + GapY->Value() * (down - 1));
    // An exact match still fits, since the comparison is strict. One direction that is too long is
    // enough for the warning.
    if (setup.paperWidth < neededWidth + setup.right ||
        setup.paperHeight < neededHeight + setup.bottom) {
        context_.messages().error(
            QStringLiteral("Achtung\neingestellte Label passen nicht auf gewählte Druckerseite\n"));
    }
}

}  // namespace plenvo
