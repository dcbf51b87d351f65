// What the main window opens: the element and page dialogs, the preview, the print run, the
// printer setup and the about box, and the two file dialogs.
//
// `DesignerDialogs` is the main window's one way to these windows, so that the program passes the
// real ones (created once at start-up, see standard_dialogs.h) and tests their stand-ins. Every
// `Exec...` works on the designer context's records (tItemDat, tPageDat, tPrndat) and reports
// whether it was confirmed; storing an element is the caller's work.
//
// `FileDialogPort` asks for the name of a template to open or to save under; an empty name means
// the dialog was cancelled. `QtFileDialogs` is the program's: the platform's file dialogs, created
// once, titled "Label-Datei öffnen" for opening, filtered for "*.PLV" in either case, with "PLV"
// as the default extension. GUI thread only.
#pragma once

#include <QString>
#include <memory>

class QFileDialog;
class QWidget;

namespace plenvo {

class DesignerDialogs {
  public:
    virtual ~DesignerDialogs() = default;

    virtual bool ExecTextDialog(bool isNew) = 0;
    virtual bool ExecExprDialog(bool isNew) = 0;
    virtual bool ExecBarcodeDialog(bool isNew) = 0;
    virtual bool ExecGraphicDialog(bool isNew) = 0;
    virtual bool ExecPictureDialog(bool isNew) = 0;
    virtual bool ExecPageDialog(bool isNew) = 0;
    // The preview window, modally.
    virtual void ShowPreview() = 0;
    // The print command of the print run.
    virtual void PrintLabels() = 0;
    // The printer setup dialog, modally.
    virtual void ShowPrinterSetup() = 0;
    virtual void ShowAbout() = 0;
};

class FileDialogPort {
  public:
    virtual ~FileDialogPort() = default;
    // The template to open, starting in `dir` (the dialog's own default folder when empty).
    virtual QString openName(QWidget* parent, const QString& dir) = 0;
    // The name to save under, starting in `dir` with `proposed` as the name.
    virtual QString saveName(QWidget* parent, const QString& dir, const QString& proposed) = 0;
};

class QtFileDialogs : public FileDialogPort {
  public:
    QtFileDialogs();
    ~QtFileDialogs() override;

    QString openName(QWidget* parent, const QString& dir) override;
    QString saveName(QWidget* parent, const QString& dir, const QString& proposed) override;

  private:
    std::unique_ptr<QFileDialog> open_;
    std::unique_ptr<QFileDialog> save_;
};

}  // namespace plenvo
