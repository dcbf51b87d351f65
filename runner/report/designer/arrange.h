// The align and same-size commands of the designer.
//
// They work on the rectangles of the selected objects in absolute FRU; the first rectangle is the
// one the others follow (the object selected first).
#pragma once

#include <QRectF>
#include <vector>

namespace portiva::report::designer {

enum class Arrangement {
    AlignLeft,
    AlignRight,
    AlignTop,
    AlignBottom,
    CentreHorizontally,
    CentreVertically,
    SameWidth,
    SameHeight,
    SameSize,
};

std::vector<QRectF> arrange(const std::vector<QRectF>& rects, Arrangement how);

}  // namespace portiva::report::designer
