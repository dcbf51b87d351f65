// A designer without windows, as an automation server for the end-to-end tests of the D-Bus
// interface: the designer's context, the automation server and the print run as the program
// has them, with a target whose windows are stand-ins. Opening a template loads it and draws its
// label once as the design surface does (raising OnGetFirst and one OnGetExpr per expression);
// the print command is the print run's, with a print dialog that answers "all sheets", and every
// print job goes into its own PDF file job-<n>.pdf in $PLENVO_TEST_PDF_DIR. What the program
// would show (messages, the preview, the main window) and its window steps are written as lines
// to $PLENVO_TEST_PDF_DIR/server-<pid>.log.
//
// Switches as the designer's: -REGSERVER, -UNREGSERVER, -AUTOMATION.
#include <unistd.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <cstdio>

#include "designer/automation/automation_server.h"
#include "designer/automation/automation_start.h"
#include "designer/automation/automation_target.h"
#include "designer/model/designer_context.h"
#include "designer/model/message_port.h"
#include "designer/output/lab_printer.h"
#include "designer/output/print_dialog.h"
#include "designer/output/print_target.h"
#include "designer/output/qt_printer_service.h"
#include "designer/render/painter.h"

namespace plenvo {
namespace {

QString outDir() {
    return qEnvironmentVariable("PLENVO_TEST_PDF_DIR", QDir::tempPath());
}

void logLine(const QString& line) {
    QFile f(QDir(outDir()).filePath(QStringLiteral("server-%1.log").arg(getpid())));
    if (f.open(QIODevice::Append)) f.write((line + '\n').toUtf8());
}

class LogPort : public MessagePort {
  public:
    Button show(Icon, const QString& text, int buttons) override {
        logLine("message " + text);
        return (buttons & Ok) ? Ok : (buttons & Yes) ? Yes : Cancel;
    }
};

class AllSheets : public PrintDialogPort {
  public:
    std::optional<PrintChoice> exec() override { return PrintChoice{}; }
};

class HeadlessTarget : public AutomationTarget {
  public:
    HeadlessTarget(DesignerContext& ctx, QtPrinterService& printers)
        : ctx_(ctx),
          printers_(printers),
          target_(printers.printer()),
          printRun_(ctx, target_, dialog_) {}

    bool QuerySave() override { return logLine("querysave"), true; }
    bool OpenTemplate(const QString& fileName) override {
        logLine("open " + fileName);
        if (!ctx_.dataServer().LoadTemplate(fileName)) return false;
        QImage surface(400, 300, QImage::Format_RGB32);
        QPainter canvas(&surface);
        tPainter painter(ctx_);
        painter.Setup(canvas, 1.0);
        painter.ClearPage();
        ctx_.dataConnect().GetFirst();
        painter.DrawLabel(0, 0);
        return true;
    }
    void ShowPreview() override { logLine("preview"); }
    void PrintLabels() override {
        const QString file =
            QDir(outDir()).filePath(QStringLiteral("job-%1-%2.pdf").arg(getpid()).arg(++jobs_));
        printers_.printer().setOutputFormat(QPrinter::PdfFormat);
        printers_.printer().setOutputFileName(file);
        printers_.printer().setFullPage(true);
        logLine("print " + file);
        printRun_.PrintLabels();
    }
    void EditModal() override { logLine("edit"); }
    void BringForward() override { logLine("forward"); }
    void Minimise() override { logLine("minimise"); }
    void Restore() override { logLine("restore"); }

  private:
    DesignerContext& ctx_;
    QtPrinterService& printers_;
    PrinterTarget target_;
    AllSheets dialog_;
    TLabPrinter printRun_;
    int jobs_ = 0;
};

}  // namespace
}  // namespace plenvo

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    using namespace plenvo;
    const StartOptions start = parseStartOptions(QCoreApplication::arguments().mid(1));
    if (const auto code = runRegistration(start.mode, QCoreApplication::applicationFilePath()))
        return *code;
    if (start.mode != StartMode::Automation) {
        std::fprintf(stderr, "automation_test_server: -AUTOMATION erwartet\n");
        return 2;
    }
    LogPort messages;
    QtPrinterService printers;
    DesignerContext ctx(messages, printers);
    HeadlessTarget target(ctx, printers);
    AutomationServer server(ctx, target, QDBusConnection::sessionBus(),
                            [] { QCoreApplication::exit(0); });
    if (!startAutomation(server)) return 1;
    logLine("started");
    const int code = app.exec();
    logLine("ended");
    return code;
}
