/*
 * Shows the bands and objects of a layout as graphics items and turns mouse and key actions into
 * requests, without changing the content itself. Items report a finished gesture to the scene,
 * which works out placements or a band height from its stored content and keeps them pending. They
 * are signalled after the item has handled its release, because the receiver may answer with
 * setContent(), which deletes the items. order_ holds the selected ids in order of selection and
 * is carried over such a rebuild; rebuilding_ silences the selection tracking meanwhile.
 */
#include "runner/report/designer/design_scene.h"

#include <QCursor>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "runner/report/designer/design_units.h"

namespace portiva::report::designer {

namespace {

// The types tell the scene which items it may cast to ObjectItem; the white band areas are plain
// rectangles.
constexpr int kObjectType = QGraphicsItem::UserType + 1;
constexpr int kBarType = QGraphicsItem::UserType + 2;
constexpr double kHandle = 6;     // resize square, pixels
constexpr double kMinExtent = 1;  // a line still has a pixel to hold on to
const QColor kBandColour(255, 255, 255);
const QColor kBarColour(212, 208, 200);

QRectF toPixels(const QRectF& fru) {
    return {fruToPixels(fru.x()), fruToPixels(fru.y()), fruToPixels(fru.width()),
            fruToPixels(fru.height())};
}

QString placeholderText(const DesignObject& o) {
    return o.text.isEmpty() ? QStringLiteral("?") : o.text;
}

class ObjectItem : public QGraphicsRectItem {
  public:
    // The item's rectangle starts at its own origin and its place is in pos(), so a drag changes
    // only pos() and a resize only rect().
    explicit ObjectItem(const DesignObject& object, const QRectF& pixels) : object_(object) {
        setRect(0, 0, std::max(pixels.width(), kMinExtent), std::max(pixels.height(), kMinExtent));
        setPos(pixels.topLeft());
        setFlags(object.locked ? ItemIsSelectable : ItemIsSelectable | ItemIsMovable);
        setZValue(2);
    }
    int type() const override { return kObjectType; }
    int id() const { return object_.id; }

    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
        const QRectF r = rect();
        p->setRenderHint(QPainter::Antialiasing, false);
        switch (object_.kind) {
            case DesignKind::Line:
                p->setPen(QPen(object_.colour, 1));
                if (r.width() >= r.height())
                    p->drawLine(QPointF(r.left(), r.center().y()),
                                QPointF(r.right(), r.center().y()));
                else
                    p->drawLine(QPointF(r.center().x(), r.top()),
                                QPointF(r.center().x(), r.bottom()));
                break;
            case DesignKind::Box:
                p->setPen(QPen(object_.colour, 1));
                p->drawRect(r);
                break;
            case DesignKind::Picture:
                p->setPen(QPen(Qt::darkGray, 1));
                p->drawRect(r);
                p->drawLine(r.topLeft(), r.bottomRight());
                p->drawLine(r.bottomLeft(), r.topRight());
                drawText(p, r);
                break;
            case DesignKind::Field:
                p->setPen(QPen(QColor(160, 160, 160), 1, Qt::DotLine));
                p->drawRect(r);
                drawText(p, r);
                break;
            case DesignKind::Label:
                drawText(p, r);
                break;
            case DesignKind::Unknown:
                p->setPen(QPen(Qt::red, 1, Qt::DashLine));
                p->drawRect(r);
                drawText(p, r);
                break;
        }
        if (isSelected()) drawSelection(p, r);
    }

    // The square tested is 12 pixels wide and centred on the bottom right corner, while the one
    // drawn is 6.
    bool onHandle(QPointF local) const {
        const QRectF r = rect();
        return isSelected() &&
               QRectF(r.right() - kHandle, r.bottom() - kHandle, 2 * kHandle, 2 * kHandle)
                   .contains(local);
    }

  protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override {
        start_ = pos();
        pressSize_ = rect().size();
        pressAt_ = event->pos();
        resizing_ = event->button() == Qt::LeftButton && onHandle(event->pos());
        // The base class is not called here, since it would change the selection and prepare a
        // move.
        if (resizing_) {
            event->accept();
            return;
        }
        QGraphicsRectItem::mousePressEvent(event);
    }
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override {
        if (!resizing_) {
            QGraphicsRectItem::mouseMoveEvent(event);
            return;
        }
        const QPointF d = event->pos() - pressAt_;
        setRect(0, 0, std::max(pressSize_.width() + d.x(), kMinExtent),
                std::max(pressSize_.height() + d.y(), kMinExtent));
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override {
        auto* s = static_cast<DesignScene*>(scene());
        if (resizing_) {
            resizing_ = false;
            // The change is reported, not the size, because thin objects show larger than they
            // are: a line of height 0 is drawn 1 pixel high, and widening it alone reports a
            // height change of 0, which leaves the stored height at 0.
            s->objectResized(id(), rect().size() - pressSize_);
            return;
        }
        QGraphicsRectItem::mouseReleaseEvent(event);
        // A click without movement asks for nothing. Of several selected objects just the one
        // under the mouse reports, and the scene places the rest.
        if (pos() != start_) s->objectDragged(id(), pos() - start_);
    }
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override {
        if (change == ItemSelectedHasChanged) update();
        return QGraphicsRectItem::itemChange(change, value);
    }

  private:
    void drawText(QPainter* p, const QRectF& r) const {
        p->setPen(object_.colour);
        // A font given in pixels has a point size of -1 and stays as it is; 10 points become 13
        // pixels.
        QFont f = object_.font;
        // The surface draws at 96 dpi whatever the screen: point sizes become pixels here.
        if (f.pointSizeF() > 0)
            f.setPixelSize(std::max(1, int(std::lround(f.pointSizeF() * 96 / 72))));
        p->setFont(f);
        const QString text = placeholderText(object_);
        // A text wider than its frame shows its beginning, whatever its alignment.
        const bool fits = p->fontMetrics().horizontalAdvance(text) <= r.width();
        p->drawText(r, int((fits ? object_.alignment : Qt::AlignLeft) | Qt::AlignTop), text);
    }
    void drawSelection(QPainter* p, const QRectF& r) const {
        p->setPen(QPen(QColor(0, 0, 160), 1, Qt::DashLine));
        p->setBrush(Qt::NoBrush);
        p->drawRect(r);
        p->setPen(Qt::NoPen);
        p->setBrush(QColor(0, 0, 160));
        p->drawRect(QRectF(r.right() - kHandle / 2, r.bottom() - kHandle / 2, kHandle, kHandle));
    }

    DesignObject object_;
    QPointF start_;
    QSizeF pressSize_;
    QPointF pressAt_;
    bool resizing_ = false;
};

class BarItem : public QGraphicsRectItem {
  public:
    BarItem(int band, const QString& name, const QRectF& pixels) : band_(band), name_(name) {
        setRect(0, 0, pixels.width(), pixels.height());
        setPos(pixels.topLeft());
        setBrush(kBarColour);
        setPen(QPen(Qt::gray, 1));
        setCursor(Qt::SizeVerCursor);
        setZValue(1);
    }
    int type() const override { return kBarType; }

    void paint(QPainter* p, const QStyleOptionGraphicsItem* o, QWidget* w) override {
        QGraphicsRectItem::paint(p, o, w);
        p->setPen(Qt::black);
        p->drawText(rect().adjusted(6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                    QStringLiteral("\u25B2 ") + name_);
    }

  protected:
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override {
        event->accept();
        // Told once this item is done with the event: the answer may rebuild the scene.
        auto* s = static_cast<DesignScene*>(scene());
        // The band number is copied since this item may be gone when the queued call runs; if the
        // scene goes first, Qt drops the call.
        const int band = band_;
        QMetaObject::invokeMethod(
            s, [s, band] { emit s->bandActivated(band); }, Qt::QueuedConnection);
    }
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override {
        startY_ = pos().y();
        pressY_ = event->scenePos().y();
        event->accept();
    }
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override {
        // Scene coordinates are used because the bar moves under the mouse, which would shift its
        // own coordinates with it.
        setY(startY_ + event->scenePos().y() - pressY_);
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override {
        const double delta = event->scenePos().y() - pressY_;
        if (delta != 0) static_cast<DesignScene*>(scene())->barDragged(band_, delta);
    }

  private:
    int band_;
    QString name_;
    double startY_ = 0;
    double pressY_ = 0;
};

}  // namespace

QSizeF defaultObjectSize(DesignKind kind) {
    switch (kind) {
        case DesignKind::Line:
            // Height 0 makes this a horizontal line; its item is still 1 pixel high.
            return {mmToFru(40), 0};
        case DesignKind::Box:
        case DesignKind::Picture:
            return {mmToFru(25), mmToFru(15)};
        default:
            return {mmToFru(30), mmToFru(5)};
    }
}

DesignScene::DesignScene(QObject* parent) : QGraphicsScene(parent) {
    connect(this, &QGraphicsScene::selectionChanged, this, &DesignScene::trackSelection);
}

DesignScene::~DesignScene() {
    // The items go before the members their selection signals would reach.
    rebuilding_ = true;
    clear();
}

void DesignScene::setContent(const DesignContent& content) {
    // Copied because order_ is cleared below, before selectIds() restores it; ids that the new
    // content lacks drop out there.
    const std::vector<int> keep = order_;
    rebuilding_ = true;
    clear();
    content_ = content;
    geometry_ = BandGeometry(content_.bands);
    const double width = fruToPixels(content_.widthFru);
    for (int b = 0; b < geometry_.count(); ++b) {
        // The area has the full height while the bar starts at a whole pixel: for 40.6 pixels the
        // bar begins at 40 and, having the higher z value, covers the rest.
        auto* area = addRect(0, fruToPixels(geometry_.top(b)), width,
                             fruToPixels(geometry_.height(b)), QPen(Qt::NoPen), kBandColour);
        // A click on the empty part of a band then goes to the scene rather than to this
        // rectangle.
        area->setAcceptedMouseButtons(Qt::NoButton);
        addItem(new BarItem(b, content_.bands[b].name, bandBarSceneRect(b)));
    }
    for (const DesignObject& o : content_.objects)
        addItem(new ObjectItem(o, objectSceneRect(o.id)));
    setSceneRect(QRectF(0, 0, width, fruToPixels(geometry_.total())).adjusted(0, 0, 40, 40));
    rebuilding_ = false;
    order_.clear();
    selectIds(keep);
}

const DesignObject* DesignScene::object(int id) const {
    for (const DesignObject& o : content_.objects)
        if (o.id == id) return &o;
    return nullptr;
}

QRectF DesignScene::objectSceneRect(int id) const {
    const DesignObject* o = object(id);
    return o ? toPixels(geometry_.toAbsolute(o->band, o->rect)) : QRectF();
}

QRectF DesignScene::bandBarSceneRect(int band) const {
    return {0, fruToPixels(geometry_.barTop(band)), fruToPixels(content_.widthFru), kBandBarPixels};
}

std::vector<int> DesignScene::selectedIds() const {
    return order_;
}

void DesignScene::selectIds(const std::vector<int>& ids) {
    // Each setSelected() may fire selectionChanged; with the flag set, order_ takes the order of
    // ids, and listeners hear of it once, at the end.
    rebuilding_ = true;
    for (QGraphicsItem* item : items())
        if (item->type() == kObjectType)
            item->setSelected(std::find(ids.begin(), ids.end(),
                                        static_cast<ObjectItem*>(item)->id()) != ids.end());
    rebuilding_ = false;
    order_.clear();
    for (int id : ids)
        if (object(id)) order_.push_back(id);
    emit selectionOrderChanged();
}

void DesignScene::trackSelection() {
    if (rebuilding_) return;
    std::vector<int> now;
    for (QGraphicsItem* item : selectedItems())
        if (item->type() == kObjectType) now.push_back(static_cast<ObjectItem*>(item)->id());
    std::erase_if(order_,
                  [&](int id) { return std::find(now.begin(), now.end(), id) == now.end(); });
    // selectedItems() comes in no set order, so ids selected together join by number: order {7, 3}
    // with 2, 3 and 5 now selected becomes {3, 2, 5}.
    std::sort(now.begin(), now.end());
    for (int id : now)
        if (std::find(order_.begin(), order_.end(), id) == order_.end()) order_.push_back(id);
    emit selectionOrderChanged();
}

double DesignScene::step() const {
    return gridStep_ > 0 ? gridStep_ : kFruPerPixel;
}

void DesignScene::requestPlacements(std::vector<Placement> placements, const QString& what,
                                    bool stepwise) {
    pendingPlacements_ = std::move(placements);
    pendingWhat_ = what;
    pendingStepwise_ = stepwise;
}

void DesignScene::objectDragged(int id, QPointF deltaPixels) {
    // The grid holds within each band (band tops are not on it), and applies to the object
    // dragged; the others of the selection move by the same distance.
    const DesignObject* dragged = object(id);
    if (!dragged) return;
    const QRectF from = geometry_.toAbsolute(dragged->band, dragged->rect);
    QRectF to = from.translated(pixelsToFru(deltaPixels.x()), pixelsToFru(deltaPixels.y()));
    Placement target = geometry_.place(id, to);
    target.rect.moveTo(std::max(0.0, snapFru(target.rect.left(), gridStep_)),
                       snapFru(target.rect.top(), gridStep_));
    // The distance is taken after the snap. An object dropped at 6310, in a band that starts at
    // 6000, has the offset 310; if that snaps to 300, the distance is the one to 6300, and the
    // other selected objects use it too.
    const QPointF delta = geometry_.toAbsolute(target.band, target.rect).topLeft() - from.topLeft();
    std::vector<Placement> out;
    for (int sel : order_.empty() ? std::vector<int>{id} : order_) {
        const DesignObject* o = object(sel);
        if (!o || o->locked) continue;
        QRectF r = geometry_.toAbsolute(o->band, o->rect).translated(delta);
        // Clamped one by one, so an object that would pass the left edge stops at it while the
        // others go the full distance.
        r.moveLeft(std::max(0.0, r.left()));
        // The dragged object keeps the band found before the snap; placing it again could give it
        // to the next band if the snap took it past the bar.
        out.push_back(sel == id ? target : geometry_.place(sel, r));
    }
    requestPlacements(std::move(out), QStringLiteral("Verschieben"));
}

void DesignScene::objectResized(int id, QSizeF deltaPixels) {
    const DesignObject* o = object(id);
    if (!o) return;
    QRectF r = o->rect;
    // A side that was not changed is not snapped, so widening an object that is off the grid keeps
    // its height.
    if (deltaPixels.width() != 0)
        r.setWidth(std::max(0.0, snapFru(r.width() + pixelsToFru(deltaPixels.width()), gridStep_)));
    if (deltaPixels.height() != 0)
        r.setHeight(
            std::max(0.0, snapFru(r.height() + pixelsToFru(deltaPixels.height()), gridStep_)));
    requestPlacements({{id, o->band, r}}, QStringLiteral("Größe ändern"));
}

void DesignScene::barDragged(int band, double deltaPixels) {
    if (band < 0 || band >= geometry_.count()) return;
    // The resulting height is put on the grid, not the distance dragged, and it starts from the
    // stored height rather than the whole pixels shown.
    const double height = snapFru(geometry_.height(band) + pixelsToFru(deltaPixels), gridStep_);
    pendingBand_ = {band, std::max(0.0, height)};
}

// Moves or resizes by dx and dy steps without snapping, so an object off the grid is not pulled
// onto it. Working in absolute positions lets an object leave its band: place() gives it to the
// band its top has reached.
void DesignScene::nudge(int dx, int dy, bool resize) {
    std::vector<Placement> out;
    for (int id : order_) {
        const DesignObject* o = object(id);
        if (!o || o->locked) continue;
        QRectF r = geometry_.toAbsolute(o->band, o->rect);
        if (resize) {
            r.setWidth(std::max(0.0, r.width() + dx * step()));
            r.setHeight(std::max(0.0, r.height() + dy * step()));
        } else {
            r.translate(dx * step(), dy * step());
            r.moveLeft(std::max(0.0, r.left()));
            r.moveTop(std::max(0.0, r.top()));
        }
        out.push_back(geometry_.place(id, r));
    }
    if (out.empty()) return;
    requestPlacements(std::move(out),
                      resize ? QStringLiteral("Größe ändern") : QStringLiteral("Verschieben"),
                      true);
    // Arrow keys are not passed to an item, so the request can go out at once. It must stay after
    // the loop, as an answer through setContent() refills order_.
    emitPending();
}

void DesignScene::emitPending() {
    // Signalled only once the item that asked has finished with the event: the answer rebuilds
    // the scene and deletes that item.
    if (!pendingPlacements_.empty()) {
        // Emptied before the signal, so that a call made while the receiver runs finds nothing to
        // send twice.
        const auto placements = std::exchange(pendingPlacements_, {});
        emit placementsRequested(placements, pendingWhat_, pendingStepwise_);
    }
    if (pendingBand_) {
        const auto [band, height] = *std::exchange(pendingBand_, std::nullopt);
        emit bandHeightRequested(band, height);
    }
}

void DesignScene::keyPressEvent(QKeyEvent* event) {
    const bool resize = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
        case Qt::Key_Left:
            nudge(-1, 0, resize);
            break;
        case Qt::Key_Right:
            nudge(1, 0, resize);
            break;
        case Qt::Key_Up:
            nudge(0, -1, resize);
            break;
        case Qt::Key_Down:
            nudge(0, 1, resize);
            break;
        case Qt::Key_Delete:
            if (!order_.empty()) emit deleteRequested(order_);
            break;
        default:
            QGraphicsScene::keyPressEvent(event);
            return;
    }
    event->accept();
}

void DesignScene::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    // insertKind_ is spent by the first left press; another button, or a layout with no bands,
    // leaves it set.
    if (insertKind_ && event->button() == Qt::LeftButton && geometry_.count() > 0) {
        const DesignKind kind = *std::exchange(insertKind_, std::nullopt);
        const QPointF at(pixelsToFru(event->scenePos().x()), pixelsToFru(event->scenePos().y()));
        // The id is 0 because the object does not exist yet; band and offset come from the press
        // point, as for a drag.
        Placement p = geometry_.place(0, QRectF(at, defaultObjectSize(kind)));
        p.rect.moveTo(std::max(0.0, snapFru(p.rect.left(), gridStep_)),
                      snapFru(p.rect.top(), gridStep_));
        event->accept();
        // The press is not passed on, so it neither selects nor drags what lies under the mouse.
        emit insertRequested(kind, p);
        return;
    }
    QGraphicsScene::mousePressEvent(event);
}

void DesignScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    // This has to run first: it delivers the release to the item, which files the request that
    // emitPending() then sends.
    QGraphicsScene::mouseReleaseEvent(event);
    emitPending();
}

void DesignScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) {
    // Objects lie above bars and areas by z value, so itemAt() finds them first. An object's
    // double click does not reach its item, so the scene may be rebuilt at once; a bar's goes on
    // to BarItem, which queues its signal.
    QGraphicsItem* item = itemAt(event->scenePos(), QTransform());
    if (item && item->type() == kObjectType) {
        emit objectActivated(static_cast<ObjectItem*>(item)->id());
        event->accept();
        return;
    }
    QGraphicsScene::mouseDoubleClickEvent(event);
}

}  // namespace portiva::report::designer
