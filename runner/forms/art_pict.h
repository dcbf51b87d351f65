// `ArtPict`: an article's picture in a window of its own, captioned with the article text.
//
// The picture keeps its proportions (`artPictSize`): one higher than 320 or wider than 240
// pixels is reduced by the factor 0.8 as long as a further reduction would still leave it
// higher than 320 or wider than 240; one under 10 pixels in either direction is not shown; one
// lower than 320 and narrower than 240 is enlarged by the factor 1.2 as long as the enlarged
// size stays lower than 320 and narrower than 240. The window takes the picture's size. A
// picture file that is missing or holds no picture leaves the window unshown: it refuses to
// become visible. Escape closes it. GUI thread only.
#pragma once

#include <QSize>
#include <optional>

#include "runner/forms/base_forms.h"

class QLabel;

namespace portiva {

// The shown size of a picture; nothing when it is not shown.
std::optional<QSize> artPictSize(QSize picture);

class ArtPict : public modalform {
    Q_OBJECT

  public:
    ArtPict(FormContext& context, QWidget* parent = nullptr, const QString& article = {},
            const QString& pictureFile = {});
    bool hasPicture() const { return shown_.has_value(); }
    void setVisible(bool visible) override;
    int exec() override;

  private:
    QLabel* picture_;
    std::optional<QSize> shown_;
};

}  // namespace portiva
