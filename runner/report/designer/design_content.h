// What the design surface shows of a layout, and the changes it asks for.
//
// The surface does not know the layout model: the designer's document hands it the bands and
// objects in these plain records and turns the placements the surface asks for into changes of
// the model (one undoable step each). Lengths are FRU; an object's rectangle is measured from the
// layout's left edge and from the top of its band.
#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <vector>

namespace portiva::report::designer {

enum class DesignKind { Label, Field, Line, Box, Picture, Unknown };

struct DesignBand {
    QString name;
    double heightFru = 0;
};

struct DesignObject {
    int id = 0;  // the document's key for the object
    DesignKind kind = DesignKind::Unknown;
    int band = 0;
    QRectF rect;
    QString text;  // shown inside: caption, expression, file name; the record kind when unknown
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft;
    QColor colour = Qt::black;  // the pen: text, line and frame
    bool locked = false;        // shown only: neither moved nor resized
};

// Where an object is to go.
struct Placement {
    int id = 0;
    int band = 0;
    QRectF rect;
    bool operator==(const Placement&) const = default;
};

struct DesignContent {
    std::vector<DesignBand> bands;
    std::vector<DesignObject> objects;
    double widthFru = 0;  // the printable width shown
};

}  // namespace portiva::report::designer
