#include "page_setup_port.h"

#include <QPageSetupDialog>
#include <QPrinter>

#include "designer/model/units.h"

namespace plenvo {
namespace {

int thousandths(double inch) {
    return static_cast<int>(roundHalfEven(inch * 1000));
}

}  // namespace

bool QtPageSetup::exec(PaperSetup& setup, QWidget* parent) {
    // The printer keeps margins no smaller than its own minimum ones.
    printer_.setPageMargins(QMarginsF(setup.left / 1000.0, setup.top / 1000.0, setup.right / 1000.0,
                                      setup.bottom / 1000.0),
                            QPageLayout::Inch);
    QPageSetupDialog dialog(&printer_, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    const QPageLayout layout = printer_.pageLayout();
    const QMarginsF margins = layout.margins(QPageLayout::Inch);
    const QRectF paper = layout.fullRect(QPageLayout::Inch);  // as oriented
    setup.left = thousandths(margins.left());
    setup.top = thousandths(margins.top());
    setup.right = thousandths(margins.right());
    setup.bottom = thousandths(margins.bottom());
    setup.paperWidth = thousandths(paper.width());
    setup.paperHeight = thousandths(paper.height());
    return true;
}

}  // namespace plenvo
