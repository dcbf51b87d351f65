/*
 * Translates a layout's page setup into the choices a user can make, lets a dialog edit them and
 * writes them back. pageChoices() reads the choices, PageSetupDialog::edit() shows and returns
 * them, and withChoices() merges them into the setup while leaving settings the user did not
 * change as they were. Lengths are held in FRU and shown in millimetres. pageSetupProblem()
 * decides whether the columns fit the paper, and accept() keeps the dialog open while they do not.
 */
#include "runner/report/designer/page_setup_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>
#include <cstdlib>
#include <string>

#include "runner/report/designer/design_units.h"
#include "runner/report/designer/dialog_parts.h"

namespace portiva::report::designer {

namespace {

// Adds a caption and two radio buttons with ids 0 and 1, which setSetup() and setup() use as false
// and true. The button group is essential: the orientation and print area buttons share one
// parent, and without groups Qt would let only one of the four be checked.
QButtonGroup* radios(QWidget* parent, QGridLayout* grid, int row, const QString& caption,
                     const QString& first, const QString& second, const QString& name) {
    auto* group = new QButtonGroup(parent);
    group->setObjectName(name);
    grid->addWidget(new QLabel(caption, parent), row, 0);
    int id = 0;
    for (const QString& text : {first, second}) {
        auto* b = new QRadioButton(text, parent);
        b->setObjectName(name + QString::number(id));
        group->addButton(b, id);
        grid->addWidget(b, row, 1 + id++);
    }
    return group;
}

}  // namespace

// Sizes are upright, width before height, in millimetres. A4 has to stay first, since
// paperSizeFru() and setSetup() fall back to the first entry for a paper number that is not
// listed.
const std::vector<Paper>& papers() {
    static const std::vector<Paper> list = {
        {9, QStringLiteral("A4"), {210, 297}},        {8, QStringLiteral("A3"), {297, 420}},
        {11, QStringLiteral("A5"), {148, 210}},       {1, QStringLiteral("Letter"), {215.9, 279.4}},
        {5, QStringLiteral("Legal"), {215.9, 355.6}},
    };
    return list;
}

QSizeF paperSizeFru(int paperSize, bool landscape) {
    QSizeF mm = papers().front().mm;
    for (const Paper& p : papers())
        if (p.number == paperSize) mm = p.mm;
    const QSizeF fru(mmToFru(mm.width()), mmToFru(mm.height()));
    // Landscape swaps the sides, so A4 becomes 297 mm wide and 210 mm high.
    return landscape ? fru.transposed() : fru;
}

std::optional<QString> pageSetupProblem(const PageChoices& s) {
    // A column width of zero or less gives nothing to add up, so such a setup passes whatever its
    // margin and column count.
    if (s.columnWidthFru <= 0) return std::nullopt;
    const double need =
        s.leftMarginFru + s.columns * s.columnWidthFru + (s.columns - 1) * s.columnSpacingFru;
    // Half a millimetre of slack: values come from the dialog rounded to tenths.
    if (need <= paperSizeFru(s.paperSize, s.landscape).width() + mmToFru(0.5)) return std::nullopt;
    return QStringLiteral(
               "Achtung\nDie Spalten passen nicht auf die gewählte Seite\n"
               "benötigt : %1 mm, Seitenbreite : %2 mm")
        .arg(QString::number(fruToMm(need), 'f', 1).replace('.', ','),
             QString::number(fruToMm(paperSizeFru(s.paperSize, s.landscape).width()), 'f', 1)
                 .replace('.', ','));
}

PageChoices pageChoices(const PageSetup& page) {
    PageChoices c;
    const auto paper = page.setting("PAPERSIZE");
    // A missing setting counts as A4. Text that does not start with a number gives 0, which no
    // paper has, so the fallback to the first entry applies.
    c.paperSize = paper ? std::atoi(paper->c_str()) : 9;
    c.landscape = page.landscape();
    c.leftMarginFru = page.leftMargin;
    c.wholePage = page.wholePage;
    // Column counts below 1 are shown as 1, because the dialog and the width sum need at least one
    // column.
    c.columns = std::max(1, page.columns);
    c.columnWidthFru = page.columnWidth;
    c.columnSpacingFru = page.columnSpacing;
    c.acrossFirst = page.acrossFirst;
    return c;
}

PageSetup withChoices(PageSetup page, const PageChoices& c) {
    // Taken before anything is written: the comparisons below need the choices as the old setup
    // gave them, not as already changed.
    const PageChoices was = pageChoices(page);
    if (c.paperSize != was.paperSize) {
        page.setSetting("PAPERSIZE", std::to_string(c.paperSize));
        for (const Paper& p : papers()) {
            if (p.number != c.paperSize) continue;
            // Explicit sizes are updated only where the setup already has them, and in tenths of a
            // millimetre: Letter gives 2159 and 2794. Rounding matters because 215.9 * 10 need not
            // be exact in floating point, and truncation could lose a tenth.
            if (page.setting("PAPERWIDTH"))
                page.setSetting("PAPERWIDTH", std::to_string(std::lround(p.mm.width() * 10)));
            if (page.setting("PAPERLENGTH"))
                page.setSetting("PAPERLENGTH", std::to_string(std::lround(p.mm.height() * 10)));
        }
    }
    if (c.landscape != was.landscape) page.setSetting("ORIENTATION", c.landscape ? "1" : "0");
    page.leftMargin = c.leftMarginFru;
    page.wholePage = c.wholePage;
    // Compared with the adjusted count, so a stored 0 that the dialog showed as 1 stays 0 unless
    // the user picks another number.
    if (c.columns != was.columns) page.columns = c.columns;
    page.columnWidth = c.columnWidthFru;
    page.columnSpacing = c.columnSpacingFru;
    page.acrossFirst = c.acrossFirst;
    return page;
}

PageSetupDialog::PageSetupDialog(QWidget* parent)
    : QDialog(parent),
      paper_(new QComboBox(this)),
      margin_(mmBox(QStringLiteral("MarginEdit"))),
      columns_(new QSpinBox(this)),
      width_(mmBox(QStringLiteral("ColumnWidthEdit"))),
      spacing_(mmBox(QStringLiteral("ColumnSpacingEdit"))),
      problem_(new QLabel(this)) {
    setObjectName(QStringLiteral("PageSetupDialog"));
    setWindowTitle(QStringLiteral("Seite einrichten"));
    paper_->setObjectName(QStringLiteral("PaperBox"));
    for (const Paper& p : papers())
        paper_->addItem(QStringLiteral("%1 (%2 × %3 mm)")
                            .arg(p.name, QString::number(p.mm.width()).replace('.', ','),
                                 QString::number(p.mm.height()).replace('.', ',')),
                        p.number);
    columns_->setObjectName(QStringLiteral("ColumnsEdit"));
    columns_->setRange(1, 50);
    problem_->setObjectName(QStringLiteral("ProblemLabel"));
    problem_->setStyleSheet(QStringLiteral("color: #b00000"));

    auto* page = new QGroupBox(QStringLiteral(" Seite : "), this);
    auto* pg = new QGridLayout(page);
    pg->addWidget(new QLabel(QStringLiteral("Papierformat :"), page), 0, 0);
    pg->addWidget(paper_, 0, 1, 1, 2);
    orientation_ =
        radios(page, pg, 1, QStringLiteral("Ausrichtung :"), QStringLiteral("Hochformat"),
               QStringLiteral("Querformat"), QStringLiteral("Orientation"));
    pg->addWidget(new QLabel(QStringLiteral("Linker Rand :"), page), 2, 0);
    pg->addWidget(margin_, 2, 1);
    area_ =
        radios(page, pg, 3, QStringLiteral("Druckbereich :"), QStringLiteral("druckbarer Bereich"),
               QStringLiteral("ganze Seite"), QStringLiteral("PrintArea"));

    auto* cols = new QGroupBox(QStringLiteral(" Spalten : "), this);
    auto* cg = new QGridLayout(cols);
    cg->addWidget(new QLabel(QStringLiteral("Anzahl :"), cols), 0, 0);
    cg->addWidget(columns_, 0, 1);
    cg->addWidget(new QLabel(QStringLiteral("Breite :"), cols), 1, 0);
    cg->addWidget(width_, 1, 1);
    cg->addWidget(new QLabel(QStringLiteral("Abstand :"), cols), 2, 0);
    cg->addWidget(spacing_, 2, 1);
    order_ = radios(cols, cg, 3, QStringLiteral("Druck-Reihenfolge :"),
                    QStringLiteral("Senkrecht-Waagerecht"), QStringLiteral("Waagerecht-Senkrecht"),
                    QStringLiteral("PrintOrder"));

    auto* buttons = okCancel(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(page);
    layout->addWidget(cols);
    layout->addWidget(problem_);
    layout->addWidget(buttons);
    // Comes last because it needs the radio groups; it also leaves one button of each group
    // checked from the start.
    setSetup(PageChoices{});
}

QDoubleSpinBox* PageSetupDialog::mmBox(const QString& name) {
    return designer::mmBox(this, name);
}

// Keeps the given choices in `original_`, which setup() passes to lengthFru() along with each
// length box, so this must run before setup() is read. It also clears a message left by an earlier
// failed accept().
void PageSetupDialog::setSetup(const PageChoices& s) {
    original_ = s;
    const int index = paper_->findData(s.paperSize);
    paper_->setCurrentIndex(index >= 0 ? index : 0);
    orientation_->button(s.landscape ? 1 : 0)->setChecked(true);
    margin_->setValue(fruToMm(s.leftMarginFru));
    area_->button(s.wholePage ? 1 : 0)->setChecked(true);
    columns_->setValue(s.columns);
    width_->setValue(fruToMm(s.columnWidthFru));
    spacing_->setValue(fruToMm(s.columnSpacingFru));
    order_->button(s.acrossFirst ? 1 : 0)->setChecked(true);
    problem_->clear();
}

PageChoices PageSetupDialog::setup() const {
    PageChoices s;
    s.paperSize = paper_->currentData().toInt();
    s.landscape = orientation_->checkedId() == 1;
    s.leftMarginFru = lengthFru(margin_, original_.leftMarginFru);
    s.wholePage = area_->checkedId() == 1;
    s.columns = columns_->value();
    s.columnWidthFru = lengthFru(width_, original_.columnWidthFru);
    s.columnSpacingFru = lengthFru(spacing_, original_.columnSpacingFru);
    s.acrossFirst = order_->checkedId() == 1;
    return s;
}

QString PageSetupDialog::problemText() const {
    return problem_->text();
}

// Shows the problem in the dialog and returns without closing, so the values can be corrected and
// confirmed again.
void PageSetupDialog::accept() {
    if (const auto problem = pageSetupProblem(setup())) {
        problem_->setText(*problem);
        return;
    }
    QDialog::accept();
}

std::optional<PageChoices> PageSetupDialog::edit(const PageChoices& setup, QWidget* parent) {
    PageSetupDialog dialog(parent);
    dialog.setSetup(setup);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.setup();
}

}  // namespace portiva::report::designer
