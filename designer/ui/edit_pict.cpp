/*
 * Shows a notice together with a picture preview that is independent of the dialog's result. A
 * click on `FileButton` runs `choosePicture`, which gets a name from `chooser_`, decodes the file
 * and either scales it into `Image1` or reports the failure through `messages_`. The preview is
 * not cleared between openings, so the last picture is still there the next time.
 */
#include "edit_pict.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "designer/model/message_port.h"
#include "edit_graph.h"

namespace plenvo {

PictureFileChooser platformPictureFileChooser() {
    return [](QWidget* parent) {
        return QFileDialog::getOpenFileName(
            parent, QString(), QString(),
            QStringLiteral("Bilder (*.bmp *.png *.jpg *.jpeg *.gif *.ico);;Alle Dateien (*)"));
    };
}

// `messages` is kept as a reference and must outlive the dialog.
TEditPict::TEditPict(MessagePort& messages, QWidget* parent)
    : QDialog(parent),
      messages_(messages),
      Image1(new QLabel(this)),
      FileButton(new QPushButton(QStringLiteral("BildDatei"), this)) {
    setObjectName(QStringLiteral("EditPict"));
    setWindowTitle(QStringLiteral("BitMap-Datei"));
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(105, 105);
    Image1->setFrameShape(QFrame::Box);
    Image1->setAlignment(Qt::AlignCenter);
    FileButton->setObjectName(QStringLiteral("FileButton"));
    // Keeps Enter with the OK button even while the file button has the focus.
    FileButton->setAutoDefault(false);

    auto* text = new QLabel(QStringLiteral("Sorry, keine Bild-Elemente in dieser Version !"));
    text->setObjectName(QStringLiteral("Label1"));
    auto* picture = new QHBoxLayout;
    picture->addWidget(Image1);
    picture->addWidget(FileButton, 0, Qt::AlignTop);
    picture->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(picture);
    layout->addLayout(placeholderButtons(*this));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(FileButton, &QPushButton::clicked, this, &TEditPict::choosePicture);
}

bool TEditPict::ExecPictureDialog(bool isNew) {
    isNew_ = isNew;
    exec();
    return false;
}

void TEditPict::choosePicture() {
    const QString file = chooser_(this);
    if (file.isEmpty()) return;
    QImageReader reader(file);
    const QImage image = reader.read();
    // A failed read leaves the earlier preview in place.
    if (image.isNull()) {
        messages_.error(reader.errorString());
        return;
    }
    // The longer side is fitted to the 105 pixel label, so 210 × 42 becomes 105 × 21; smaller
    // pictures are enlarged in the same way.
    Image1->setPixmap(QPixmap::fromImage(image).scaled(Image1->size(), Qt::KeepAspectRatio,
                                                       Qt::SmoothTransformation));
}

}  // namespace plenvo
