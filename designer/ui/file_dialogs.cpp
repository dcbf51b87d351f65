/*
 * Keeps one open and one save dialog alive between calls, both configured by `makeDialog`. Each
 * request goes through `run`, which lends the dialog to the calling window for one modal session,
 * takes it back and returns the chosen name, or an empty string after a cancel.
 */
#include <QFileDialog>

#include "designer_dialogs.h"

namespace plenvo {
namespace {

std::unique_ptr<QFileDialog> makeDialog(QFileDialog::AcceptMode mode, const QString& name) {
    auto d = std::make_unique<QFileDialog>();
    d->setObjectName(name);
    // Set ahead of the other properties because Qt expects this option before the dialog is
    // configured or shown.
    d->setOption(QFileDialog::DontUseNativeDialog);
    d->setAcceptMode(mode);
    // Saving must accept a name that does not exist yet, while opening requires an existing file.
    d->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                   : QFileDialog::AnyFile);
    d->setNameFilter(QStringLiteral("Label-Dateien (*.PLV *.plv)"));
    d->setDefaultSuffix(QStringLiteral("PLV"));
    // The overwrite question is the main window's own.
    d->setOption(QFileDialog::DontConfirmOverwrite);
    return d;
}

QString run(QFileDialog& d, QWidget* parent, const QString& dir, const QString& name) {
    // The window flags are passed along because the one-argument `setParent` would clear them and
    // embed the dialog in the parent.
    d.setParent(parent, d.windowFlags());
    d.setWindowModality(Qt::ApplicationModal);
    if (!dir.isEmpty()) d.setDirectory(dir);
    d.selectFile(name);
    const bool ok = d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty();
    // Detached again so that destroying the parent window does not delete a dialog this object
    // still holds.
    d.setParent(nullptr, d.windowFlags());
    return ok ? d.selectedFiles().first() : QString();
}

}  // namespace

QtFileDialogs::QtFileDialogs()
    : open_(makeDialog(QFileDialog::AcceptOpen, QStringLiteral("OpenDialog"))),
      save_(makeDialog(QFileDialog::AcceptSave, QStringLiteral("SaveDialog"))) {
    open_->setWindowTitle(QStringLiteral("Label-Datei öffnen"));
    save_->setWindowTitle(QStringLiteral("Label-Datei speichern"));
}

QtFileDialogs::~QtFileDialogs() = default;

QString QtFileDialogs::openName(QWidget* parent, const QString& dir) {
    return run(*open_, parent, dir, {});
}

QString QtFileDialogs::saveName(QWidget* parent, const QString& dir, const QString& proposed) {
    return run(*save_, parent, dir, proposed);
}

}  // namespace plenvo
