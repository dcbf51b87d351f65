// The designer window for one report or label layout ("Berichts-Designer: …" /
// "Etiketten-Designer: …").
//
// Opens the layout file through the engine's reader, or, when the file does not exist, starts a
// new layout of that name (a report with page header, detail and page footer; a label layout of
// 3 × 8 labels on A4); the file is written only when the user saves. A file the user may not
// write is opened read-only: the window says so once, and saving is refused with the reason.
// Saving goes through the engine's writer, which replaces the file only when the new one is
// complete; a failed save leaves the old layout whole and the window's changes unsaved.
//
// The window carries the surface with its rulers, a tool bar and menus for inserting objects,
// the align and same-size commands, the object, grouping, variable and page dialogs, undo and
// redo, copy and paste, and a preview of the layout as it stands over the caller's current
// table. Closing with unsaved changes asks whether to save them.
//
// Questions and messages go through `DesignerPrompts`, so that a caller (or a test) may answer
// them; by default they are the usual dialogs.
#pragma once

#include <QColor>
#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>

#include "runner/report/designer/design_content.h"
#include "runner/report/designer/expression_builder.h"
#include "runner/report/designer/layout_document.h"

class QAction;
class QGraphicsView;
class QLabel;

namespace xbase {
class FileSystem;
}

namespace portiva::report::designer {

class DesignScene;
class MmRuler;

struct DesignerPrompts {
    // A message the user only reads.
    std::function<void(QWidget* parent, const QString& text)> inform;
    // Yes / no / cancel: 1, 0, -1.
    std::function<int(QWidget* parent, const QString& text)> askSave;
    // The caption of a new text label; nullopt = cancelled.
    std::function<std::optional<QString>(QWidget* parent, const QString& text)> askText;
    // An expression through the builder.
    std::function<std::optional<QString>(QWidget* parent, const ExpressionSources& sources,
                                         const QString& text, bool allowEmpty)>
        askExpression;
    // A picture file.
    std::function<std::optional<QString>(QWidget* parent)> askPicture;
    // A colour, starting from `current`; nullopt = cancelled.
    std::function<std::optional<QColor>(QWidget* parent, const QColor& current)> askColour;

    static DesignerPrompts dialogs();
};

struct DesignerSetup {
    std::string path;  // the layout file, with its extension
    QString title;     // the window title
    QSize size;        // window size (and minimum size); empty = the kind's default
    ExpressionSources sources;
    // Shows the layout as it stands over the caller's current table; empty = no preview.
    std::function<void(const Layout& layout, QWidget* parent)> preview;
    DesignerPrompts prompts = DesignerPrompts::dialogs();
};

class LayoutDesigner : public QMainWindow {
    Q_OBJECT
  public:
    LayoutDesigner(xbase::FileSystem& fs, DesignerSetup setup, QWidget* parent = nullptr);
    ~LayoutDesigner() override;

    // Reads the file (or starts the new layout); false with the message shown when it cannot
    // be read.
    bool load();

    LayoutDocument& document() { return *document_; }
    DesignScene& scene() { return *scene_; }
    QGraphicsView& view() { return *view_; }
    bool readOnly() const { return !writeProblem_.isEmpty(); }
    bool isNew() const { return isNew_; }
    bool saved() const { return savedOnce_; }
    QAction* action(const QString& name) const;

    // Writes the layout; false with the reason shown when it cannot.
    bool save();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    template <typename Slot>
    QAction* newAction(const char* name, const QString& text, Slot&& slot);
    void buildActions();
    void buildEditActions();    // save, close, undo, redo, copy, paste, delete
    void buildInsertActions();  // one tool per object kind
    void buildArrangeActions();
    void buildLayoutActions();  // properties, groups, variables, page, preview, zoom, grid
    void buildMenus();
    void refresh();
    void syncRulers();
    void zoomBy(double factor);
    void insertRequested(DesignKind kind, const Placement& where);
    void editObject(int id);
    void editBand(int band);
    void editGroups();
    void editVariables();
    void editPage();
    void arrangeSelection(Arrangement how);
    void removeObjects(std::vector<int> ids);  // a copy: the selection it may come from is cleared
    void updateActions();
    QString layoutName() const;

    xbase::FileSystem& fs_;
    DesignerSetup setup_;
    std::unique_ptr<LayoutDocument> document_;
    DesignScene* scene_;
    QGraphicsView* view_;
    MmRuler* top_;
    MmRuler* left_;
    QLabel* status_;
    QString writeProblem_;
    bool isNew_ = false;
    bool savedOnce_ = false;
    std::optional<DesignKind> pendingInsert_;
};

// Why `path` cannot be written (German), or empty when it can. A missing file asks its folder.
QString writeProblem(const std::string& path);

}  // namespace portiva::report::designer
