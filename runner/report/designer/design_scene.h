// The design surface of the layout designer: the bands one under the other with their name bars,
// and the objects on them.
//
// The scene draws in pixels at 96 dpi (design_units.h); the view zooms. It shows a
// `DesignContent` and changes nothing itself: moving or resizing objects with the mouse or the
// arrow keys, dragging a band's bar, and clicking with an insert tool end in a request signal,
// to which the document answers with `setContent` (the selection survives by object id).
// Positions asked for are on the grid (`setGridStep`, FRU; 0 = whole FRU only).
//
// Mouse: a press on an object selects it (Ctrl adds), dragging moves the selection, the small
// square at the lower right of a selected object resizes it, a press beside the objects starts
// the view's rubber band. Keys: arrows move the selection by one grid step (one pixel without a
// grid), with Shift they change its width and height; Delete removes it.
#pragma once

#include <QGraphicsScene>
#include <optional>
#include <vector>

#include "runner/report/designer/band_geometry.h"
#include "runner/report/designer/design_content.h"

namespace portiva::report::designer {

class DesignScene : public QGraphicsScene {
    Q_OBJECT
  public:
    explicit DesignScene(QObject* parent = nullptr);
    ~DesignScene() override;

    void setContent(const DesignContent& content);
    const DesignContent& content() const { return content_; }
    const BandGeometry& geometry() const { return geometry_; }

    void setGridStep(double fru) { gridStep_ = fru; }
    double gridStep() const { return gridStep_; }

    // The next press on a band places an object of this kind; cleared after it.
    void setInsertKind(std::optional<DesignKind> kind) { insertKind_ = kind; }
    std::optional<DesignKind> insertKind() const { return insertKind_; }

    // Selected object ids, the one selected first at the front.
    std::vector<int> selectedIds() const;
    void selectIds(const std::vector<int>& ids);

    // Where the surface draws an object and a band's bar (scene pixels).
    QRectF objectSceneRect(int id) const;
    QRectF bandBarSceneRect(int band) const;

    // The arrow-key step: moves (or with `resize` grows) the selection by dx, dy grid steps.
    void nudge(int dx, int dy, bool resize);

    // Called by the surface's items while a mouse action ends.
    void objectDragged(int id, QPointF deltaPixels);
    void objectResized(int id, QSizeF deltaPixels);
    void barDragged(int band, double deltaPixels);

  signals:
    // `stepwise`: an arrow-key step, which may join the previous step of the same selection.
    void placementsRequested(const std::vector<portiva::report::designer::Placement>& placements,
                             const QString& what, bool stepwise);
    void bandHeightRequested(int band, double heightFru);
    void insertRequested(portiva::report::designer::DesignKind kind,
                         const portiva::report::designer::Placement& placement);
    void deleteRequested(const std::vector<int>& ids);
    void objectActivated(int id);
    // A double click on a band's bar.
    void bandActivated(int band);
    // `selectedIds` changed.
    void selectionOrderChanged();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

  private:
    const DesignObject* object(int id) const;
    double step() const;
    void trackSelection();
    void emitPending();
    void requestPlacements(std::vector<Placement> placements, const QString& what,
                           bool stepwise = false);

    DesignContent content_;
    BandGeometry geometry_{std::vector<double>{}};
    double gridStep_ = 0;
    std::optional<DesignKind> insertKind_;
    std::vector<int> order_;  // selection order
    std::vector<Placement> pendingPlacements_;
    QString pendingWhat_;
    bool pendingStepwise_ = false;
    std::optional<std::pair<int, double>> pendingBand_;
    bool rebuilding_ = false;
};

// The size an inserted object starts with (FRU).
QSizeF defaultObjectSize(DesignKind kind);

}  // namespace portiva::report::designer
