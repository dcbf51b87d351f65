// The picture element placeholder dialog `TEditPict` (caption "BitMap-Datei").
//
// Picture elements are not available in this version: the dialog says so, yet lets the user look
// at a picture file in its 105 × 105 pixel preview `Image1` ("BildDatei"). Nothing reaches the
// template: the open function returns false whichever button closes it. A picture that cannot be
// loaded is reported with the image reader's own text through the message port. The file dialog
// is a seam (`PictureFileChooser`) so that tests can stand in for it. Created once and reused.
// GUI thread only.
#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

namespace plenvo {

class MessagePort;

// Asks for a picture file; an empty name when cancelled.
using PictureFileChooser = std::function<QString(QWidget* parent)>;
PictureFileChooser platformPictureFileChooser();

class TEditPict : public QDialog {
    Q_OBJECT
  public:
    explicit TEditPict(MessagePort& messages, QWidget* parent = nullptr);
    bool ExecPictureDialog(bool isNew);
    void setFileChooser(PictureFileChooser chooser) { chooser_ = std::move(chooser); }
    // "BildDatei": choose a file and show it in the preview.
    void choosePicture();

  private:
    MessagePort& messages_;
    bool isNew_ = false;
    QLabel* Image1;
    QPushButton* FileButton;
    PictureFileChooser chooser_ = platformPictureFileChooser();
};

}  // namespace plenvo
