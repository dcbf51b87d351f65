// Takes a screenshot of every dialog of the designer, for looking at their layout and texts.
//
// Usage: designer_ui_screenshots OUTDIR. Each dialog is opened through its own open function
// with sample content; once it is shown it is saved as OUTDIR/<name>.png and closed with Cancel.
// Qt's own dialogs (file, print, a question box) are shown with Qt's German texts loaded, as the
// designer loads them.
// Meant to run under a real X server (take_screenshots.sh starts one with xvfb-run); the program
// never waits for a person.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <cstdio>
#include <functional>

#include "designer/model/designer_context.h"
#include "designer/model/fake_printer_service.h"
#include "designer/model/message_port.h"
#include "designer/model/template_columns.h"
#include "designer/ui/about_box.h"
#include "designer/ui/barcode_form.h"
#include "designer/ui/barcode_options_dialog.h"
#include "designer/ui/edit_expr.h"
#include "designer/ui/edit_graph.h"
#include "designer/ui/edit_pict.h"
#include "designer/ui/edit_text.h"
#include "designer/ui/page_dialog.h"
#include "designer/ui/page_setup_port.h"
#include "designer/ui/qt_translations.h"
#include "designer/ui/sheet_catalog_dialog.h"

namespace plenvo {
namespace {

struct NoPaperDialog : PageSetupPort {
    bool exec(PaperSetup&, QWidget*) override { return false; }
};

class Shooter {
  public:
    explicit Shooter(QString dir) : dir_(std::move(dir)) {}

    // Runs `open`, which shows a modal dialog; saves the dialog once shown, then cancels it.
    void modal(const QString& name, const std::function<void()>& open) {
        QTimer::singleShot(400, [this, name] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w) {
                std::fprintf(stderr, "%s: no dialog shown\n", qPrintable(name));
                ++failures;
                return;
            }
            save(name, *w);
            if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
        });
        open();
    }

    void save(const QString& name, QWidget& w) {
        const QString file = QDir(dir_).filePath(name + ".png");
        if (!w.grab().save(file)) {
            std::fprintf(stderr, "%s: cannot write\n", qPrintable(file));
            ++failures;
            return;
        }
        std::printf("%s (%d x %d)\n", qPrintable(file), w.width(), w.height());
    }

    int failures = 0;

  private:
    QString dir_;
};

int run(const QString& dir) {
    RecordingMessagePort messages;
    FakePrinterService printers;
    DesignerContext context(messages, printers);
    tPageDat& page = context.pageDat();
    page.fontName = "Arial";
    page.fontSize = 8;
    page.setWidthInch(70 / 25.4);
    page.setHeightInch(37 / 25.4);
    page.across = 3;
    page.down = 8;
    page.flags = 0x40;
    tItemDat& item = context.itemDat();
    Shooter shoot(dir);

    TEdit_Text text(context);
    shoot.modal("edit_text", [&] {
        item.text = "Artikelbezeichnung";
        item.fname = "Arial";
        item.fsize = 10;
        item.orient = 1;
        text.ExecTextDialog(false);
    });
    TEdit_Expr expr(context);
    shoot.modal("edit_expr", [&] {
        item.text = "TRIM(artikel.bezeichnung)";
        item.orient = 0;
        item.setSizexInch(35 / 25.4);
        item.setAlignment(1);
        expr.ExecExprDialog(false);
    });
    TEdit_Graph graph;
    shoot.modal("edit_graph", [&] { graph.ExecGraphicDialog(true); });
    TEditPict pict(messages);
    shoot.modal("edit_pict", [&] { pict.ExecPictureDialog(true); });

    TBarcodeForm barcode(context);
    shoot.modal("barcode_form", [&] {
        item.text = "identnr";
        item.setBarcodeType(bcEan13);
        item.fwidth = 150;
        item.len = 13;
        item.sizey = 3937;
        barcode.ExecBarcodeDialog(false);
    });
    TBcOpt01Dialog options01;
    options01.CheckBox1->setChecked(true);
    shoot.modal("bc_opt01_dialog", [&] { options01.exec(); });
    TBcOpt02Dialog options02;
    shoot.modal("bc_opt02_dialog", [&] { options02.exec(); });
    TBcOpt03Dialog options03;
    options03.showFor(QStringLiteral("QR-Code"), SymbolOption::ErrorCorrection, 2);
    options03.CheckBox1->setChecked(true);
    shoot.modal("bc_opt03_dialog", [&] { options03.exec(); });

    NoPaperDialog paper;
    TPageDialog pageDialog(context, paper);
    shoot.modal("page_dialog", [&] { pageDialog.ExecPageDialog(false); });
    shoot.modal("about_box", [] { ShowAboutBox(nullptr); });

    // The label-sheet catalogue, narrowed by a search, and Qt's standard dialogs in German.
    shoot.modal("sheet_catalog", [&] {
        pageDialog.catalog()->SearchEdit->setText("Zweckform");
        pageDialog.catalog()->choose();
    });
    shoot.modal("file_dialog", [] {
        QFileDialog files(nullptr, QStringLiteral("Label-Datei öffnen"), QDir::tempPath(),
                          QStringLiteral("Label-Dateien (*.PLV)"));
        files.exec();
    });
    QPrinter printer;
    shoot.modal("print_dialog", [&] {
        QPrintDialog print(&printer);
        print.setOptions(QAbstractPrintDialog::PrintPageRange |
                         QAbstractPrintDialog::PrintSelection | QAbstractPrintDialog::PrintToFile);
        print.exec();
    });
    shoot.modal("question_box", [] {
        QMessageBox::warning(nullptr, QStringLiteral("Plenvo"),
                             QStringLiteral("Achtung!\nSoll die Labelvorlage gespeichernt werden?"),
                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    });
    return shoot.failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace plenvo

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: designer_ui_screenshots OUTDIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    if (!plenvo::installQtGerman(app)) std::fprintf(stderr, "qtbase_de not found\n");
    return plenvo::run(dir);
}
