// The tool-bar icons of the preview: the desktop theme's icon where it has one ("window-close",
// "document-print", "zoom-in", "zoom-out"), otherwise a small icon of our own drawn in code.
// GUI thread only.
#pragma once

#include <QIcon>

namespace plenvo {

enum class PreviewIcon { Close, Print, ZoomIn, ZoomOut, PreviousPage, NextPage };

QIcon previewIcon(PreviewIcon which);

}  // namespace plenvo
