// The layout open in a designer window: the engine's layout model, its undo history, and what
// the design surface shows of it.
//
// Every change goes through `change` (or one of the operations built on it) and becomes one
// step of the undo stack that holds the layout before and after it, so undo and redo give back
// exactly the layout that was, stored records and unknown columns included. Layouts are small
// (a few hundred records), so whole copies are cheap and no operation needs its own inverse.
//
// Objects keep their place in their band when bands above them change height, groups come and
// go or are reordered: an operation on bands takes every object's band and offset first
// (`report::placeObjects`, the engine's own assignment) and sets its absolute top again
// afterwards. Objects of a removed band are removed with it.
//
// Surface ids: object k of the model has id k + 1; records the model keeps unread that stand
// on a band (an unknown object type of the layout's platform) are shown as locked placeholders
// with ids -1, -2, ...; the placeholders cannot be moved or edited and are written back as they
// were, but for their top, which follows their band like an object's (and they go with a
// removed band).
#pragma once

#include <QObject>
#include <QString>
#include <QUndoStack>
#include <functional>
#include <vector>

#include "runner/report/designer/arrange.h"
#include "runner/report/designer/design_content.h"
#include "runner/report/layout_geometry.h"
#include "runner/report/layout_model.h"

namespace portiva::report::designer {

// A group as the grouping dialog edits it: `band` is the index of its header band in the
// layout, or -1 for a new group.
struct GroupEntry {
    int band = -1;
    std::string expression;
    bool newPage = false;
    bool newColumn = false;
    bool resetPage = false;
    bool reprintHeader = false;
    bool operator==(const GroupEntry&) const = default;
};

class LayoutDocument : public QObject {
    Q_OBJECT
  public:
    explicit LayoutDocument(Layout layout, QObject* parent = nullptr);

    const Layout& layout() const { return layout_; }
    QUndoStack* undoStack() { return &undo_; }
    bool modified() const { return !undo_.isClean(); }
    void setSaved() { undo_.setClean(); }

    DesignContent content() const;
    QString bandName(std::size_t band) const;

    // One undoable step. `place`, `setBandHeight` and `setGroups` record none when they would
    // change nothing.
    // `joinKey`: not empty, the step joins the step before it when that has the same key.
    void change(const QString& what, const std::function<void(Layout&)>& edit,
                const QString& joinKey = {});
    // Puts back a layout from the undo history (no new step).
    void restore(const Layout& layout);

    // `stepwise` (arrow keys): joins the previous step when that was a stepwise one of the same
    // kind on the same objects, so a run of key presses is undone at once.
    void place(const std::vector<Placement>& placements, const QString& what,
               bool stepwise = false);
    void setBandHeight(int band, double heightFru);
    // The band's properties; its objects keep their offsets, those below follow its height.
    void replaceBand(int band, const Band& properties);
    // Adds `object` at the placement's band, offset, left edge and size; its id.
    int insert(LayoutObject object, const Placement& where);
    void remove(const std::vector<int>& ids);
    void arrange(const std::vector<int>& ids, Arrangement how);
    void replaceObject(int id, const LayoutObject& object);
    void setPage(const PageSetup& page);
    void setVariables(const std::vector<ReportVariable>& variables);

    std::vector<GroupEntry> groups() const;
    // Makes the layout's groups these, outermost first: new ones get a header and footer band,
    // missing ones lose theirs (with their objects), the rest keep bands and objects in the
    // new order.
    void setGroups(const std::vector<GroupEntry>& groups);

    // Copy keeps the objects in the document's clipboard; paste adds them again, 2 mm to the
    // right and down, and gives their ids.
    void copy(const std::vector<int>& ids);
    bool canPaste() const { return !clipboard_.empty(); }
    std::vector<int> paste();

    const LayoutObject* object(int id) const;

  signals:
    void changed();

  private:
    // Runs a band edit that maps new band indexes to old ones (-1: new band) and puts every
    // object back on its band at its offset.
    void changeBands(const QString& what,
                     const std::function<std::vector<int>(Layout&)>& editBands);
    void placeholders(DesignContent& content) const;

    Layout layout_;
    QUndoStack undo_;
    std::vector<std::pair<LayoutObject, report::Placement>> clipboard_;
};

// The surface's kind of a model object.
DesignKind designKind(ObjectKind kind);
// A new object of the surface's kind with the layout's defaults (font, pen), not placed.
LayoutObject newObject(const Layout& layout, DesignKind kind);
// The German name of a band ("Seitenkopf", "Gruppenkopf 1: artikel.wg", ...).
QString bandTitle(const Layout& layout, std::size_t band);

}  // namespace portiva::report::designer
