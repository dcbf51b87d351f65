// The design view's metrics: screen pixels per inch and the zoom of the design surface.
//
// One instance per designer process. The main window's zoom fit sets them; the design surface,
// the rulers and selection frame, and the store's hit test read them.
#pragma once

namespace plenvo {

struct DesignMetrics {
    double DesignZoom = 1.0;
    int DesignDpiX = 96;
    int DesignDpiY = 96;
};

}  // namespace plenvo
