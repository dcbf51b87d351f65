/*
 * Shows a report or label layout in a window with rulers and lets the user change, preview and
 * save it. The scene only asks for changes through signals; the slots here check readOnly() where
 * needed, ask the user through setup_.prompts and pass the change to document_. The document's
 * changed signal then leads to refresh(), which gives the scene the new content and brings rulers
 * and actions up to date. load() must come before any editing, as it creates the document and the
 * actions. Actions are found again by object name, so menus and updateActions() depend on the
 * names given in the build methods.
 */
#include "runner/report/designer/layout_designer.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QAction>
#include <QCloseEvent>
#include <QColorDialog>
#include <QFileDialog>
#include <QGraphicsView>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QUndoStack>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "runner/report/designer/design_scene.h"
#include "runner/report/designer/design_units.h"
#include "runner/report/designer/designer_dialogs.h"
#include "runner/report/designer/dialog_parts.h"
#include "runner/report/designer/mm_ruler.h"
#include "runner/report/layout_reader.h"
#include "runner/report/layout_writer.h"
#include "xbase/base/codepage.h"
#include "xbase/base/error.h"

namespace portiva::report::designer {

namespace {

// The memo file beside a layout table.
std::string memoPath(const std::string& path) {
    // The extension follows the kind of layout and the case of the old extension's first letter:
    // for a report, "A.FRX" becomes "A.FRT" and "a.frx" becomes "a.frt". On a file system that
    // tells case apart, the wrong case would name another file.
    std::filesystem::path p(path);
    const bool label = kindOfPath(path) == LayoutKind::Label;
    const bool upper = !p.extension().string().empty() && std::isupper(p.extension().string()[1]);
    p.replace_extension(label ? (upper ? ".LBT" : ".lbt") : (upper ? ".FRT" : ".frt"));
    return p.string();
}

// Returns an empty string when nothing stands against writing. A file that cannot be found counts
// as no problem, since a new layout has none yet; writeProblem() then judges the folder.
QString fileProblem(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    // Tested apart from access(), which grants root write access even when no write bit is set. A
    // file marked read-only is thus respected for root too.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return QStringLiteral("die Datei %1 ist schreibgeschützt")
            .arg(QString::fromStdString(path));
    if (::access(path.c_str(), W_OK) != 0)
        return QStringLiteral("keine Schreibberechtigung für %1 (%2)")
            .arg(QString::fromStdString(path), QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

// The height of one line of `font`, in FRU.
double lineHeight(const Font& font) {
    // A line is 1.25 times the font size, turned from points (72 to the inch) into FRU. A font
    // without a size counts as 10 points, which gives 12.5 / 72 of an inch.
    return std::round((font.size > 0 ? font.size : 10) * 1.25 / 72.0 * kFruPerInch);
}

}  // namespace

// Tells why the layout at `path` cannot be written, or returns an empty string if no reason is
// found. The first problem wins, in the order layout file, memo file, folder. load() and save()
// keep the answer in writeProblem_.
QString writeProblem(const std::string& path) {
    for (const std::string& file : {path, memoPath(path)})
        if (QString problem = fileProblem(file); !problem.isEmpty()) return problem;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare file name has no parent path, so the current folder is meant.
    const std::string dir = folder.empty() ? "." : folder.string();
    if (!std::filesystem::is_directory(dir))
        return QStringLiteral("der Ordner %1 fehlt").arg(QString::fromStdString(dir));
    // Creating a file in a folder needs both the right to write and the right to enter it.
    if (::access(dir.c_str(), W_OK | X_OK) != 0)
        return QStringLiteral("keine Schreibberechtigung im Ordner %1 (%2)")
            .arg(QString::fromStdString(dir), QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

// Fills the prompts with real dialogs. The ones that ask for a value return nullopt on cancel,
// which the callers take as "change nothing".
DesignerPrompts DesignerPrompts::dialogs() {
    DesignerPrompts p;
    p.inform = [](QWidget* parent, const QString& text) {
        QMessageBox::warning(parent, QStringLiteral("Designer"), text);
    };
    p.askSave = [](QWidget* parent, const QString& text) {
        const auto b =
            QMessageBox::question(parent, QStringLiteral("Designer"), text,
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // 1 saves, 0 discards and -1 cancels; closeEvent() relies on the sign.
        return b == QMessageBox::Yes ? 1 : b == QMessageBox::No ? 0 : -1;
    };
    p.askText = [](QWidget* parent, const QString& text) -> std::optional<QString> {
        bool ok = false;
        const QString s =
            QInputDialog::getText(parent, QStringLiteral("Text einfügen"), QStringLiteral("Text :"),
                                  QLineEdit::Normal, text, &ok);
        if (!ok) return std::nullopt;
        return s;
    };
    p.askExpression = [](QWidget* parent, const ExpressionSources& sources, const QString& text,
                         bool allowEmpty) {
        return ExpressionBuilder::edit(sources, text, allowEmpty, parent);
    };
    p.askColour = [](QWidget* parent, const QColor& current) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(current, parent, QStringLiteral("Farbe wählen"));
        // Qt reports a cancelled colour dialog as an invalid colour.
        if (!c.isValid()) return std::nullopt;
        return c;
    };
    p.askPicture = [](QWidget* parent) -> std::optional<QString> {
        const QString f = QFileDialog::getOpenFileName(
            parent, QStringLiteral("Bild wählen"), {},
            QStringLiteral("Bilder (*.png *.jpg *.jpeg *.bmp *.gif);;Alle Dateien (*)"));
        if (f.isEmpty()) return std::nullopt;
        return f;
    };
    return p;
}

// Builds the window and its connections but no document and no actions; those come with load().
// The view, the rulers and the status label are created without a parent and get one when they are
// added to the grid and the status bar.
LayoutDesigner::LayoutDesigner(xbase::FileSystem& fs, DesignerSetup setup, QWidget* parent)
    : QMainWindow(parent),
      fs_(fs),
      setup_(std::move(setup)),
      scene_(new DesignScene(this)),
      view_(new QGraphicsView(scene_)),
      top_(new MmRuler(Qt::Horizontal)),
      left_(new MmRuler(Qt::Vertical)),
      status_(new QLabel) {
    setObjectName(QStringLiteral("LayoutDesigner"));
    setWindowTitle(setup_.title);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // Closing only hides the window; the object lives on until its owner deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    view_->setObjectName(QStringLiteral("DesignView"));
    view_->setDragMode(QGraphicsView::RubberBandDrag);
    view_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view_->setBackgroundBrush(QColor(160, 160, 160));
    view_->setFocusPolicy(Qt::StrongFocus);
    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(top_, 0, 1);
    grid->addWidget(left_, 1, 0);
    grid->addWidget(view_, 1, 1);
    setCentralWidget(central);
    status_->setObjectName(QStringLiteral("DesignStatus"));
    statusBar()->addWidget(status_, 1);
    // Snapping to 1 mm is on from the start, matching the ActGrid action, which begins checked.
    scene_->setGridStep(mmToFru(1));

    // Moves and sizes made in the scene arrive here as requests. The document carries them out, so
    // nothing is changed while the layout is read-only.
    connect(scene_, &DesignScene::placementsRequested, this,
            [this](const std::vector<Placement>& ps, const QString& what, bool stepwise) {
                if (!readOnly()) document_->place(ps, what, stepwise);
            });
    connect(scene_, &DesignScene::bandHeightRequested, this, [this](int band, double h) {
        if (!readOnly()) document_->setBandHeight(band, h);
    });
    connect(scene_, &DesignScene::insertRequested, this, &LayoutDesigner::insertRequested);
    connect(scene_, &DesignScene::deleteRequested, this, &LayoutDesigner::removeObjects);
    connect(scene_, &DesignScene::objectActivated, this, &LayoutDesigner::editObject);
    connect(scene_, &DesignScene::bandActivated, this, &LayoutDesigner::editBand);
    connect(scene_, &DesignScene::selectionOrderChanged, this, &LayoutDesigner::updateActions);
    // The rulers do not scroll with the view, so they are moved along whenever a scroll bar
    // changes.
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &LayoutDesigner::syncRulers);
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &LayoutDesigner::syncRulers);
}

LayoutDesigner::~LayoutDesigner() = default;

QString LayoutDesigner::layoutName() const {
    return QString::fromStdString(setup_.path);
}

// Opens the layout at setup_.path, or starts an empty one of the fitting kind if the file does not
// exist. When reading fails, it tells the user and returns false, with no document and no actions
// created.
bool LayoutDesigner::load() {
    Layout layout;
    isNew_ = !std::filesystem::exists(setup_.path);
    if (isNew_) {
        layout = kindOfPath(setup_.path) == LayoutKind::Label ? emptyLabel() : emptyReport();
    } else {
        try {
            layout = readLayout(fs_, setup_.path);
        } catch (const xbase::Error& e) {
            setup_.prompts.inform(this, QStringLiteral("Achtung!\nDas Layout %1 kann nicht gelesen "
                                                       "werden:\n%2")
                                            .arg(layoutName(), QString::fromUtf8(e.what())));
            return false;
        }
    }
    document_ = std::make_unique<LayoutDocument>(std::move(layout));
    connect(document_.get(), &LayoutDocument::changed, this, &LayoutDesigner::refresh);
    // Undoing back to the saved step also changes the clean state, so the status line and the
    // actions are renewed then too.
    connect(document_->undoStack(), &QUndoStack::cleanChanged, this,
            &LayoutDesigner::updateActions);
    const bool label = document_->layout().kind == LayoutKind::Label;
    QSize size = setup_.size.isValid() ? setup_.size : label ? QSize(765, 412) : QSize(1000, 700);
    resize(size);
    // The starting size is also the smallest one, so the user can enlarge the window but not
    // shrink it below that.
    setMinimumSize(size);
    // The order matters from here on: the actions need the document's undo stack, the menus look
    // the actions up by name, and refresh() ends in updateActions(), which needs the actions and
    // shows writeProblem_.
    buildActions();
    buildMenus();
    writeProblem_ = writeProblem(setup_.path);
    refresh();
    view_->setFocus();
    // A new layout that cannot be written gets no message here; the reason still stands in the
    // status line.
    if (readOnly() && !isNew_)
        setup_.prompts.inform(this, QStringLiteral("Achtung!\nDas Layout %1 kann nicht geändert "
                                                   "werden: %2.\nEs wird nur zum Ansehen geöffnet.")
                                        .arg(layoutName(), writeProblem_));
    return true;
}

// Returns null for an unknown name, and callers use the result unchecked. A renamed action must
// therefore be renamed in buildMenus() and updateActions() as well.
QAction* LayoutDesigner::action(const QString& name) const {
    return findChild<QAction*>(name);
}

// The window becomes the action's parent and the name its object name; action() needs both to find
// it.
template <typename Slot>
QAction* LayoutDesigner::newAction(const char* name, const QString& text, Slot&& slot) {
    auto* a = new QAction(text, this);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, std::forward<Slot>(slot));
    return a;
}

void LayoutDesigner::buildActions() {
    buildEditActions();
    buildInsertActions();
    buildArrangeActions();
    buildLayoutActions();
}

void LayoutDesigner::buildEditActions() {
    newAction("ActSave", QStringLiteral("Speichern"), [this] {
        save();
    })->setShortcut(QKeySequence::Save);
    newAction("ActClose", QStringLiteral("Schließen"), [this] { close(); });
    // Qt keeps these two actions enabled or disabled by itself and adds the name of the step to
    // their text.
    auto* undo = document_->undoStack()->createUndoAction(this, QStringLiteral("Rückgängig"));
    undo->setObjectName(QStringLiteral("ActUndo"));
    undo->setShortcut(QKeySequence::Undo);
    auto* redo = document_->undoStack()->createRedoAction(this, QStringLiteral("Wiederholen"));
    redo->setObjectName(QStringLiteral("ActRedo"));
    redo->setShortcut(QKeySequence::Redo);
    // The tool bar's buttons keep their short names; the menu's tell the step.
    QUndoStack* stack = document_->undoStack();
    auto* undoTool =
        newAction("ActUndoTool", QStringLiteral("Rückgängig"), [stack] { stack->undo(); });
    auto* redoTool =
        newAction("ActRedoTool", QStringLiteral("Wiederholen"), [stack] { stack->redo(); });
    // The stack's signals report changes only, so the starting state has to be set by hand before
    // they are connected.
    undoTool->setEnabled(stack->canUndo());
    redoTool->setEnabled(stack->canRedo());
    connect(stack, &QUndoStack::canUndoChanged, undoTool, &QAction::setEnabled);
    connect(stack, &QUndoStack::canRedoChanged, redoTool, &QAction::setEnabled);
    newAction("ActCopy", QStringLiteral("Kopieren"), [this] {
        document_->copy(scene_->selectedIds());
        // Copying can make pasting possible, so ActPaste is looked at again right away.
        updateActions();
    })->setShortcut(QKeySequence::Copy);
    newAction("ActPaste", QStringLiteral("Einfügen"), [this] {
        // paste() returns the ids of the new objects, which become the selection so that they can
        // be moved at once.
        if (!readOnly()) scene_->selectIds(document_->paste());
    })->setShortcut(QKeySequence::Paste);
    newAction("ActDelete", QStringLiteral("Löschen"),
              [this] { document_->remove(scene_->selectedIds()); });
}

void LayoutDesigner::buildInsertActions() {
    struct Tool {
        const char* name;
        QString text;
        DesignKind kind;
    };
    for (const Tool& t : {Tool{"ActInsertLabel", QStringLiteral("Text"), DesignKind::Label},
                          Tool{"ActInsertField", QStringLiteral("Feld"), DesignKind::Field},
                          Tool{"ActInsertLine", QStringLiteral("Linie"), DesignKind::Line},
                          Tool{"ActInsertBox", QStringLiteral("Rechteck"), DesignKind::Box},
                          Tool{"ActInsertPicture", QStringLiteral("Bild"), DesignKind::Picture}}) {
        // Copied because the lambda outlives the loop: `t` refers to an element of a temporary
        // list that is gone when the action is triggered.
        const DesignKind kind = t.kind;
        newAction(t.name, t.text, [this, kind] {
            // Only arms the tool. The object is made in insertRequested(), once the scene reports
            // where the user clicked; until the next updateActions() the status line asks for that
            // click.
            scene_->setInsertKind(kind);
            status_->setText(
                QStringLiteral("Klicken Sie in einen Bereich, um das Objekt zu "
                               "platzieren."));
        });
    }
}

void LayoutDesigner::buildArrangeActions() {
    struct Arrange {
        const char* name;
        QString text;
        Arrangement how;
    };
    for (const Arrange& a :
         {Arrange{"ActAlignLeft", QStringLiteral("Links ausrichten"), Arrangement::AlignLeft},
          Arrange{"ActAlignRight", QStringLiteral("Rechts ausrichten"), Arrangement::AlignRight},
          Arrange{"ActAlignTop", QStringLiteral("Oben ausrichten"), Arrangement::AlignTop},
          Arrange{"ActAlignBottom", QStringLiteral("Unten ausrichten"), Arrangement::AlignBottom},
          Arrange{"ActCentreH", QStringLiteral("Waagerecht zentrieren"),
                  Arrangement::CentreHorizontally},
          Arrange{"ActCentreV", QStringLiteral("Senkrecht zentrieren"),
                  Arrangement::CentreVertically},
          Arrange{"ActSameWidth", QStringLiteral("Gleiche Breite"), Arrangement::SameWidth},
          Arrange{"ActSameHeight", QStringLiteral("Gleiche Höhe"), Arrangement::SameHeight},
          Arrange{"ActSameSize", QStringLiteral("Gleiche Größe"), Arrangement::SameSize}}) {
        // Copied for the same reason as the kind in buildInsertActions(): the list ends with the
        // loop.
        const Arrangement how = a.how;
        newAction(a.name, a.text, [this, how] { arrangeSelection(how); });
    }
}

void LayoutDesigner::buildLayoutActions() {
    newAction("ActProperties", QStringLiteral("Eigenschaften …"), [this] {
        const auto ids = scene_->selectedIds();
        if (ids.size() == 1) editObject(ids.front());
    });
    newAction("ActGroups", QStringLiteral("Datengruppierung …"), [this] { editGroups(); });
    newAction("ActVariables", QStringLiteral("Variablen …"), [this] { editVariables(); });
    newAction("ActPageSetup", QStringLiteral("Seite einrichten …"), [this] { editPage(); });
    newAction("ActPreview", QStringLiteral("Vorschau"), [this] {
        // The preview is optional; without a function in the setup nothing happens, and
        // updateActions() keeps the action disabled.
        if (setup_.preview) setup_.preview(document_->layout(), this);
    });
    newAction("ActZoomIn", QStringLiteral("Vergrößern"), [this] {
        // 1.25 and the 0.8 below are inverse factors, so zooming in and out again returns to the
        // same scale unless a limit was hit in between.
        zoomBy(1.25);
    })->setShortcut(QKeySequence::ZoomIn);
    newAction("ActZoomOut", QStringLiteral("Verkleinern"), [this] {
        zoomBy(0.8);
    })->setShortcut(QKeySequence::ZoomOut);
    newAction("ActZoom100", QStringLiteral("Originalgröße"), [this] { zoomBy(0); });
    // For a checkable action, triggered passes the new check state as `on`. A step of 0 turns the
    // grid off. setChecked() below does not emit triggered, so the constructor sets the first grid
    // step itself.
    auto* gridAct = newAction("ActGrid", QStringLiteral("Am Raster ausrichten"),
                              [this](bool on) { scene_->setGridStep(on ? mmToFru(1) : 0); });
    gridAct->setCheckable(true);
    gridAct->setChecked(true);
}

void LayoutDesigner::buildMenus() {
    // Fills a menu or a tool bar alike, since both take actions through QWidget. A null name
    // stands for a separator, which the two classes add by functions of their own, hence the
    // casts.
    auto fill = [this](QWidget* menuOrBar, std::initializer_list<const char*> names) {
        for (const char* n : names) {
            if (!n) {
                if (auto* m = qobject_cast<QMenu*>(menuOrBar)) m->addSeparator();
                if (auto* t = qobject_cast<QToolBar*>(menuOrBar)) t->addSeparator();
                continue;
            }
            menuOrBar->addAction(action(QString::fromLatin1(n)));
        }
    };
    fill(menuBar()->addMenu(QStringLiteral("&Datei")),
         {"ActSave", "ActPreview", nullptr, "ActPageSetup", nullptr, "ActClose"});
    fill(menuBar()->addMenu(QStringLiteral("&Bearbeiten")),
         {"ActUndo", "ActRedo", nullptr, "ActCopy", "ActPaste", "ActDelete", nullptr,
          "ActProperties"});
    fill(menuBar()->addMenu(QStringLiteral("Ein&fügen")),
         {"ActInsertLabel", "ActInsertField", "ActInsertLine", "ActInsertBox", "ActInsertPicture"});
    fill(menuBar()->addMenu(QStringLiteral("F&ormat")),
         {"ActAlignLeft", "ActAlignRight", "ActAlignTop", "ActAlignBottom", "ActCentreH",
          "ActCentreV", nullptr, "ActSameWidth", "ActSameHeight", "ActSameSize", nullptr,
          "ActGrid"});
    fill(menuBar()->addMenu(QStringLiteral("Be&richt")), {"ActGroups", "ActVariables"});
    auto* tools = addToolBar(QStringLiteral("Werkzeuge"));
    tools->setObjectName(QStringLiteral("DesignTools"));
    fill(tools,
         // The page setup early: the label designer's narrow window still shows it.
         {"ActSave", "ActPreview", "ActPageSetup", nullptr, "ActUndoTool", "ActRedoTool", nullptr,
          "ActInsertLabel", "ActInsertField", "ActInsertLine", "ActInsertBox", "ActInsertPicture",
          nullptr, "ActAlignLeft", "ActAlignTop", "ActSameSize", nullptr, "ActGroups"});
}

void LayoutDesigner::refresh() {
    // The content goes first: the rulers read the scene's geometry and the actions read its
    // selection.
    scene_->setContent(document_->content());
    syncRulers();
    updateActions();
}

void LayoutDesigner::syncRulers() {
    const BandGeometry& g = scene_->geometry();
    // The horizontal ruler has one segment, from 0 to the layout's width; the vertical one gets a
    // segment for each band.
    top_->setSegments({{0, fruToPixels(scene_->content().widthFru)}});
    std::vector<RulerSegment> bands;
    for (int b = 0; b < g.count(); ++b)
        bands.push_back(
            {fruToPixels(g.top(b)), fruToPixels(BandGeometry::shownHeight(g.height(b)))});
    left_->setSegments(std::move(bands));
    // The scene point now at the view's top left corner is where the rulers begin. One scale
    // serves both, because zoomBy() scales both directions alike.
    const QPointF origin = view_->mapToScene(0, 0);
    const double scale = view_->transform().m11();
    top_->setView(scale, origin.x());
    left_->setView(scale, origin.y());
}

void LayoutDesigner::zoomBy(double factor) {
    // 0: back to the layout's real size on a 96 dpi screen. Between a quarter and four times.
    const double now = view_->transform().m11();
    // Starting from 1.0, the sixth step in reaches about 3.81; the seventh would give 4.77 and
    // stops at 4.0.
    const double wanted = factor == 0 ? 1.0 : std::clamp(now * factor, 0.25, 4.0);
    // Replaces the transform instead of multiplying it, so `wanted` is the whole scale. The rulers
    // must be told, as a zoom need not move a scroll bar.
    view_->setTransform(QTransform::fromScale(wanted, wanted));
    syncRulers();
}

void LayoutDesigner::updateActions() {
    // The scene is connected in the constructor and may report a selection before load() has made
    // the document and the actions.
    if (!document_) return;
    const auto ids = scene_->selectedIds();
    const bool edit = !readOnly();
    action(QStringLiteral("ActSave"))->setEnabled(edit);
    action(QStringLiteral("ActPaste"))->setEnabled(edit && document_->canPaste());
    action(QStringLiteral("ActCopy"))->setEnabled(!ids.empty());
    action(QStringLiteral("ActDelete"))->setEnabled(edit && !ids.empty());
    // Properties belong to exactly one object, and only to one with an id above 0.
    action(QStringLiteral("ActProperties"))->setEnabled(ids.size() == 1 && ids.front() > 0);
    action(QStringLiteral("ActPreview"))->setEnabled(bool(setup_.preview));
    for (const char* n :
         {"ActAlignLeft", "ActAlignRight", "ActAlignTop", "ActAlignBottom", "ActCentreH",
          "ActCentreV", "ActSameWidth", "ActSameHeight", "ActSameSize"})
        action(QString::fromLatin1(n))->setEnabled(edit && ids.size() > 1);
    for (const char* n : {"ActInsertLabel", "ActInsertField", "ActInsertLine", "ActInsertBox",
                          "ActInsertPicture", "ActGroups", "ActVariables", "ActPageSetup"})
        action(QString::fromLatin1(n))->setEnabled(edit);
    // Being read-only takes precedence over "geändert". Without either the line is cleared, which
    // also removes the request for a click.
    status_->setText(readOnly() ? QStringLiteral("Nur zum Ansehen: %1").arg(writeProblem_)
                     : document_->modified() ? QStringLiteral("geändert")
                                             : QString());
}

// Makes a new object of `kind` where the user clicked. Texts, fields and pictures ask for their
// content first, and a cancelled prompt inserts nothing; lines and boxes need no question and keep
// the requested rectangle.
void LayoutDesigner::insertRequested(DesignKind kind, const Placement& where) {
    updateActions();  // the status line no longer asks for the click
    if (readOnly()) return;
    LayoutObject o = newObject(document_->layout(), kind);
    Placement at = where;
    switch (kind) {
        case DesignKind::Label: {
            const auto text = setup_.prompts.askText(this, QStringLiteral("Text"));
            // An empty text counts as cancelled, as it would leave an object with nothing to see.
            if (!text || text->isEmpty()) return;
            o.text = layoutText(*text);
            // Keeps the requested position and width, but makes the object one line of its font
            // high.
            at.rect.setHeight(lineHeight(o.font));
            break;
        }
        case DesignKind::Field: {
            const auto expr = setup_.prompts.askExpression(this, setup_.sources, {}, false);
            if (!expr) return;
            o.expression = layoutText(*expr);
            at.rect.setHeight(lineHeight(o.font));
            break;
        }
        case DesignKind::Picture: {
            const auto file = setup_.prompts.askPicture(this);
            if (!file) return;
            o.picture = layoutText(*file);
            break;
        }
        default:
            break;
    }
    const int id = document_->insert(o, at);
    scene_->selectIds({id});
}

void LayoutDesigner::removeObjects(std::vector<int> ids) {
    if (readOnly()) return;
    // The ids of the objects after them change: nothing stays selected.
    scene_->selectIds({});
    document_->remove(ids);
}

// Arranges the selected objects and selects the same ids again afterwards. They are read before
// the change, because a changed document gives the scene new content through refresh().
void LayoutDesigner::arrangeSelection(Arrangement how) {
    const auto ids = scene_->selectedIds();
    document_->arrange(ids, how);
    scene_->selectIds(ids);
}

// An id without an object is ignored. The document is touched only when the dialog is confirmed,
// and then the object is replaced as a whole.
void LayoutDesigner::editObject(int id) {
    const LayoutObject* o = document_->object(id);
    if (!o || readOnly()) return;
    if (const auto changed = ObjectDialog::edit(*o, setup_.sources, setup_.prompts, this))
        document_->replaceObject(id, *changed);
}

void LayoutDesigner::editBand(int band) {
    const auto& bands = document_->layout().bands;
    // The sign is tested before the casts below; a negative band would turn into a huge index.
    if (readOnly() || band < 0 || band >= static_cast<int>(bands.size())) return;
    if (const auto changed =
            BandDialog::edit(bands[static_cast<std::size_t>(band)],
                             document_->bandName(static_cast<std::size_t>(band)), this))
        document_->replaceBand(band, *changed);
}

void LayoutDesigner::editGroups() {
    if (const auto groups =
            GroupDialog::edit(document_->groups(), setup_.sources, setup_.prompts, this))
        document_->setGroups(*groups);
}

void LayoutDesigner::editVariables() {
    if (const auto vars = VariableDialog::edit(document_->layout().variables, setup_.sources,
                                               setup_.prompts, this))
        document_->setVariables(*vars);
}

// The dialog sees only the choices drawn from the page; withChoices() joins its answer with the
// existing page setup to form the new one.
void LayoutDesigner::editPage() {
    const PageSetup& page = document_->layout().page;
    if (const auto choices = PageSetupDialog::edit(pageChoices(page), this))
        document_->setPage(withChoices(page, *choices));
}

bool LayoutDesigner::save() {
    // Tested again because rights and folders can have changed since load(). The new answer also
    // reaches the status line through updateActions().
    writeProblem_ = writeProblem(setup_.path);
    if (!writeProblem_.isEmpty()) {
        updateActions();
        setup_.prompts.inform(this, QStringLiteral("Achtung!\nDas Layout %1 kann nicht gespeichert "
                                                   "werden: %2.")
                                        .arg(layoutName(), writeProblem_));
        return false;
    }
    try {
        writeLayout(fs_, setup_.path, document_->layout());
    } catch (const xbase::Error& e) {
        setup_.prompts.inform(this, QStringLiteral("Achtung!\nDas Layout %1 kann nicht gespeichert "
                                                   "werden:\n%2")
                                        .arg(layoutName(), QString::fromUtf8(e.what())));
        return false;
    }
    document_->setSaved();
    isNew_ = false;
    savedOnce_ = true;
    updateActions();
    return true;
}

void LayoutDesigner::closeEvent(QCloseEvent* event) {
    // Without a document, without changes or when read-only there is nothing to save, so the
    // window closes without asking.
    if (document_ && document_->modified() && !readOnly()) {
        const int answer = setup_.prompts.askSave(
            this, QStringLiteral("Achtung!\nSollen die Änderungen an %1 gespeichert werden?")
                      .arg(layoutName()));
        // Cancel (-1) keeps the window open, and so does Yes (1) when save() fails. No (0) goes on
        // to close and drops the changes.
        if (answer < 0 || (answer > 0 && !save())) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

}  // namespace portiva::report::designer
