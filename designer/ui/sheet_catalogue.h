// The catalogue of label sheets for the page setup dialog: the common A4 and Letter sheets of the
// big makers of office labels, by the maker's product number, from the data file
// `label_sheets.csv` built into the program (with the sources of its measures), and the sheets
// of a label-sheet description file of the gLabels template XML format that the user points at.
//
// A sheet carries only numbers: paper, label size, pitch (the distance from one label's start to
// the next), margins to the first label, labels across and down; choosing one fills the page
// setup dialog. Stateless functions; any thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

namespace plenvo {

struct LabelSheet {
    QString maker, product, paper;           // paper: "A4", "Letter" or the size in millimetres
    double paperWidth = 0, paperHeight = 0;  // millimetres, portrait
    double width = 0, height = 0;            // of one label
    double pitchX = 0, pitchY = 0;
    double left = 0, top = 0;
    int across = 1, down = 1;
    QString source;

    double gapX() const { return pitchX - width; }
    double gapY() const { return pitchY - height; }
};

// The sheets of a catalogue file (see label_sheets.csv); empty with a German reason in `error`
// when a line cannot be read.
QVector<LabelSheet> parseSheetCatalogue(const QByteArray& text, QString* error);

// The rectangular label sheets of a gLabels template file (<Glabels-templates> of <Template>
// elements, or a single <Template>): brand, part, paper size ("A4", "US-Letter" or "Other" with
// width and height), and the first layout of its <Label-rectangle>. Lengths may carry the units
// pt (also without a unit), in, mm, cm and pc. Round and other label shapes are passed over.
// Empty with a German reason in `error` when the file holds no usable sheet.
QVector<LabelSheet> parseGlabelsTemplates(const QByteArray& xml, QString* error);

// The built-in catalogue.
const QVector<LabelSheet>& builtInSheets();

}  // namespace plenvo
