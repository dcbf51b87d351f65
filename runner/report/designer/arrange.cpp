/*
 * Fits each rectangle after the first to the first one, by moving it or by changing its size, each
 * on its own and without regard to the others.
 */
#include "runner/report/designer/arrange.h"

namespace portiva::report::designer {

namespace {

QRectF follow(const QRectF& anchor, QRectF r, Arrangement how) {
    switch (how) {
        case Arrangement::AlignLeft:
            r.moveLeft(anchor.left());
            break;
        case Arrangement::AlignRight:
            r.moveRight(anchor.right());
            break;
        case Arrangement::AlignTop:
            r.moveTop(anchor.top());
            break;
        case Arrangement::AlignBottom:
            r.moveBottom(anchor.bottom());
            break;
        case Arrangement::CentreHorizontally:
            // With the anchor's centre at 500 and a width of 200, the left edge goes to 400; the
            // width stays.
            r.moveLeft(anchor.center().x() - r.width() / 2);
            break;
        case Arrangement::CentreVertically:
            r.moveTop(anchor.center().y() - r.height() / 2);
            break;
        // The size cases keep the left and top edges, so the right and bottom edges move.
        case Arrangement::SameWidth:
            r.setWidth(anchor.width());
            break;
        case Arrangement::SameHeight:
            r.setHeight(anchor.height());
            break;
        case Arrangement::SameSize:
            r.setSize(anchor.size());
            break;
    }
    return r;
}

}  // namespace

std::vector<QRectF> arrange(const std::vector<QRectF>& rects, Arrangement how) {
    std::vector<QRectF> out = rects;
    // Starting at 1 leaves the anchor as it is and keeps an empty list away from front().
    for (std::size_t i = 1; i < out.size(); ++i)
        out[i] = follow(rects.front(), rects[i], how);
    return out;
}

}  // namespace portiva::report::designer
