/*
 * Builds the designer's main window and carries out its commands: creating, opening, saving and
 * printing a label template, zooming it, inserting elements and switching between design and list.
 * Menus, tool bar and enabling share one table of actions, looked up by name. Paths that change
 * the template, its page or its zoom reset the pending action and state_, tear the surface down
 * with closeSurface and build a new one with showTemplate. While no surface exists, frame_ is
 * null, so code that uses it tests it first.
 */
#include "main_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "designer/model/designer_context.h"
#include "designer/model/message_port.h"
#include "designer/model/prog_globals.h"
#include "designer/model/units.h"
#include "designer_dialogs.h"
#include "focus_area.h"
#include "template_list_model.h"
#include "tool_icons.h"

namespace plenvo {
namespace {

const QString kProduct = QStringLiteral("Plenvo");

// The commands switched by EnableCommands (template shown) and by CheckLabelSize.
const QStringList kTemplateShownGroup = {
    "mWorkUndo",       "SpeedButSave",    "SpeedButPreview", "SpeedButPrint", "SpeedButUndo",
    "SpeedButErase",   "SpeedButSelect",  "SpeedButText",    "SpeedButExpr",  "SpeedButBarCode",
    "SpeedButPicture", "SpeedButGraphic", "mInsertText",     "mInsertExpr",   "mInsertBarcode",
    "mInsertLines",    "mInsertPicture",  "mViewRefresh",    "mViewDesigner", "mViewList",
    "FilePrintSetup"};
// What the save query switches off before the template is given up.
const QStringList kQuerySaveGroup = {"FileSave", "FileSaveAs", "FilePrint", "SpeedButSave"};
const QStringList kLabelSizeGroup = {"FileSave",     "FileSaveAs",      "FilePreview",  "FilePrint",
                                     "SpeedButSave", "SpeedButPreview", "SpeedButPrint"};

QString fixed2(double v) {
    return QLocale().toString(v, 'f', 2);
}

}  // namespace

// The build order matters: the menus and the tool bar look up actions that buildCommands has
// registered, and the panel text needs the labels from buildStatusBar. A template named at start
// is merely noted here and opened from the first showEvent.
TMainForm::TMainForm(DesignerContext& context, tProgGlobals& settings, DesignerDialogs& dialogs,
                     FileDialogPort& files, const StartOptions& start, QWidget* parent)
    : QMainWindow(parent),
      context_(context),
      settings_(settings),
      dialogs_(dialogs),
      files_(files),
      start_(start) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(kProduct);
    buildCommands();
    buildMenus();
    buildToolBar();
    buildClientArea();
    buildStatusBar();
    resize(700, 473);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    setDefaultFont();
    setPanelText(3, {});
    EnableCommands(false);
    openParamPending_ = start.mode == StartMode::User && !start.templateFile.isEmpty();
    qApp->installEventFilter(this);  // the window sees every key before the focused control
}

TMainForm::~TMainForm() {
    qApp->removeEventFilter(this);
    // The grid outlives the model (it is a child widget): let it go of the model first.
    DBGrid1->setModel(nullptr);
}

// ---- construction ----

QAction* TMainForm::addCommand(const QString& name, const QString& text, const QString& hint,
                               void (TMainForm::*handler)()) {
    // The name is the key for later lookups in commands_. Without a hint the tool tip is the text
    // minus its mnemonic mark, so &Neu gives Neu, while the status tip stays empty. A null handler
    // leaves the action unconnected, for the caller to wire.
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    action->setToolTip(hint.isEmpty() ? QString(text).remove('&') : hint);
    action->setStatusTip(hint);
    if (handler) connect(action, &QAction::triggered, this, handler);
    commands_.insert(name, action);
    return action;
}

// Turns the table into actions. A menu entry and the tool button for the same command are separate
// actions sharing one handler, so both names must be switched when the command is enabled or
// disabled.
void TMainForm::buildCommands() {
    using M = TMainForm;
    struct Row {
        const char* name;
        const char* text;
        const char* hint;
        void (M::*handler)();
    };
    const Row rows[] = {
        {"FileNew", "&Neu", "", &M::FileNew},
        {"FileOpen", "&Oeffnen", "", &M::FileOpen},
        {"FileSave", "&Speichern", "", &M::FileSave},
        {"FileSaveAs", "Speichern &unter", "", &M::FileSaveAs},
        {"FilePreview", "&Vorschau", "", &M::FilePreview},
        {"FilePrint", "&Drucken", "", &M::FilePrint},
        {"FilePrintSetup", "Drucker-Einstellungen", "", &M::FilePrintSetup},
        {"FilePageSetup", "Vorlage einrichten", "", &M::FilePageSetup},
        {"FileEnd", "&Ende", "", nullptr},
        {"mWorkUndo", "rückgängig", "", &M::Undo},
        {"mInsertText", "Statischer Text", "statischen Text einfügen", &M::InsertText},
        {"mInsertExpr", "evaluierter Ausdruck", "Ausdruck einfügen", &M::InsertExpr},
        {"mInsertBarcode", "Barcode", "Barcode einfügen", &M::InsertBarcode},
        {"mInsertLines", "ZeichenElement", "Zeichen-Element einfügen", &M::InsertGraphic},
        {"mInsertPicture", "Bild", "Bild-Datei einfügen", &M::InsertPicture},
        {"mViewRefresh", "Aktualisieren", "", &M::ViewRefresh},
        {"mViewDesigner", "Designer", "", &M::ViewDesigner},
        {"mViewList", "Liste", "", &M::ViewList},
        {"Voreinstellungen1", "&Voreinstellungen", "", nullptr},
        {"HelpAbout", "&Info", "", nullptr},
        // Tool buttons.
        {"SpeedButNew", "Neu", "Neue Label-Vorlage", &M::FileNew},
        {"SpeedButOpen", "Öffnen", "Labelvorlage öffnen", &M::FileOpen},
        {"SpeedButSave", "Speichern", "Labelvorlage speichern", &M::FileSave},
        {"SpeedButPreview", "Vorschau", "Seiten-Vorschau", &M::FilePreview},
        {"SpeedButPrint", "Drucken", "Drucken", &M::FilePrint},
        {"SpeedButUndo", "Rückgängig", "Änderung rückgängig", &M::Undo},
        {"SpeedButErase", "Entfernen", "Element entfernen", &M::EraseElement},
        {"SpeedButSelect", "Auswählen", "Element auswählen", nullptr},
        {"SpeedButText", "Text", "statischen Text einfügen", &M::InsertText},
        {"SpeedButExpr", "Ausdruck", "Ausdruck einfügen", &M::InsertExpr},
        {"SpeedButBarCode", "Barcode", "Barcode einfügen", &M::InsertBarcode},
        {"SpeedButGraphic", "Grafik", "Graphic-Element einfügen", &M::InsertGraphic},
        {"SpeedButPicture", "Bild", "", &M::InsertPicture},
    };
    for (const Row& r : rows) {
        addCommand(QString::fromLatin1(r.name), QString::fromUtf8(r.text),
                   QString::fromUtf8(r.hint), r.handler);
    }
    // Open and Save show their hint only as the tool tip (an empty long hint).
    for (const char* name : {"SpeedButOpen", "SpeedButSave"})
        command(QString::fromLatin1(name))->setStatusTip({});
    command("SpeedButPicture")->setToolTip({});
    setShortcuts();
    // Closing and the about box are not void methods of TMainForm, so they cannot stand in the
    // table's handler column and are connected here.
    connect(command("FileEnd"), &QAction::triggered, this, &QWidget::close);
    connect(command("HelpAbout"), &QAction::triggered, this, [this] { dialogs_.ShowAbout(); });
}

// The standard keys of the commands that have one, and the zoom of the design view.
void TMainForm::setShortcuts() {
    // The keys sit on the menu actions and not on their tool button twins: one sequence on two
    // actions of a window is ambiguous to Qt and triggers neither.
    const struct {
        const char* name;
        QKeySequence key;
    } keys[] = {
        {"FileNew", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"FileOpen", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"FileSave", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"FileSaveAs", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {"FilePrint", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"mWorkUndo", QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {"FileEnd", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {"HelpAbout", QKeySequence(Qt::Key_F1)},
    };
    for (const auto& k : keys)
        command(QString::fromLatin1(k.name))->setShortcut(k.key);
    using M = TMainForm;
    const struct {
        const char* name;
        const char* text;
        QList<QKeySequence> keys;
        void (M::*handler)();
    } zooms[] = {
        {"ViewZoomIn",
         "Vergrößern",
         {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
         &M::ZoomIn},
        {"ViewZoomOut", "Verkleinern", {QKeySequence(Qt::CTRL | Qt::Key_Minus)}, &M::ZoomOut},
        {"ViewZoomFit", "Einpassen", {QKeySequence(Qt::CTRL | Qt::Key_0)}, &M::ZoomFit},
    };
    for (const auto& z : zooms) {
        QAction* a =
            addCommand(QString::fromLatin1(z.name), QString::fromUtf8(z.text), {}, z.handler);
        a->setShortcuts(z.keys);
        // Qt fires a shortcut only for an action that belongs to a widget, so the window itself
        // takes these in.
        addAction(a);  // keys only: the menus stay as they are
    }
}

void TMainForm::buildMenus() {
    QMenuBar* bar = menuBar();
    auto add = [&](QMenu* menu, std::initializer_list<const char*> names) {
        for (const char* n : names) {
            if (!*n) {
                menu->addSeparator();
            } else {
                menu->addAction(command(QString::fromLatin1(n)));
            }
        }
    };
    QMenu* file = bar->addMenu(QStringLiteral("&Datei"));
    file->setObjectName(QStringLiteral("File1"));
    add(file, {"FileNew", "FileOpen", "FileSave", "FileSaveAs", "", "FilePreview", "FilePrint",
               "FilePrintSetup", "FilePageSetup"});
    recentMenu_ = file->addMenu(QStringLiteral("&Zuletzt geöffnet"));
    recentMenu_->setObjectName(QStringLiteral("mRecent"));
    recentMenu_->setToolTipsVisible(true);
    fillRecentMenu();
    add(file, {"", "FileEnd"});
    QMenu* work = bar->addMenu(QStringLiteral("&Bearbeiten"));
    work->setObjectName(QStringLiteral("mWork"));
    add(work, {"mWorkUndo"});
    QMenu* insert = bar->addMenu(QStringLiteral("&Einfügen"));
    insert->setObjectName(QStringLiteral("mInsert"));
    insert->setToolTipsVisible(true);
    add(insert, {"mInsertText", "mInsertExpr", "mInsertBarcode", "mInsertLines", "mInsertPicture"});
    QMenu* view = bar->addMenu(QStringLiteral("&Ansicht"));
    view->setObjectName(QStringLiteral("mView"));
    add(view, {"mViewRefresh", "mViewDesigner", "mViewList"});
    QMenu* config = bar->addMenu(QStringLiteral("&Konfigurieren"));
    config->setObjectName(QStringLiteral("mConfig"));
    add(config, {"Voreinstellungen1"});
    QMenu* help = bar->addMenu(QStringLiteral("&Hilfe"));
    help->setObjectName(QStringLiteral("Help1"));
    add(help, {"HelpAbout"});
}

void TMainForm::buildToolBar() {
    ToolBar1 = addToolBar(QStringLiteral("Werkzeuge"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setIconSize(QSize(20, 20));
    const char* const order[] = {"SpeedButNew",
                                 "SpeedButOpen",
                                 "SpeedButSave",
                                 "",
                                 "SpeedButPreview",
                                 "SpeedButPrint",
                                 "",
                                 "SpeedButUndo",
                                 "",
                                 "SpeedButErase",
                                 "",
                                 "SpeedButSelect",
                                 "SpeedButText",
                                 "SpeedButExpr",
                                 "SpeedButBarCode",
                                 "SpeedButGraphic",
                                 "SpeedButPicture"};
    for (const char* n : order) {
        if (!*n) {
            ToolBar1->addSeparator();
            continue;
        }
        QAction* a = command(QString::fromLatin1(n));
        a->setIcon(toolIcon(a->objectName()));
        ToolBar1->addAction(a);
        if (QWidget* button = ToolBar1->widgetForAction(a)) {
            button->setObjectName(a->objectName());
            button->setFixedHeight(25);
        }
    }
}

// The scroll area with the design and the grid with the list share the same corner. Both start
// hidden; ViewList raises the grid above the scroll area, which stays shown underneath.
void TMainForm::buildClientArea() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("ClientArea"));
    central->installEventFilter(this);
    MainScrollBox = new QScrollArea(central);
    MainScrollBox->setObjectName(QStringLiteral("MainScrollBox"));
    MainScrollBox->setMinimumSize(200, 150);
    MainScrollBox->setMaximumSize(800, 600);
    MainScrollBox->setWidgetResizable(false);
    MainScrollBox->setBackgroundRole(QPalette::Dark);
    scrollContents_ = new QWidget;
    scrollContents_->setObjectName(QStringLiteral("ScrollContents"));
    // An empty marker: FitZoom puts it beyond the label's far corner, and showTemplate sizes the
    // scroll contents to reach its right and bottom edges, which gives room to scroll past the
    // label.
    DummyLabel = new QLabel(scrollContents_);
    DummyLabel->setObjectName(QStringLiteral("DummyLabel"));
    DummyLabel->setGeometry(0, 0, 10, 10);
    DummyLabel->setEnabled(false);
    MainScrollBox->setWidget(scrollContents_);
    MainScrollBox->hide();
    DBGrid1 = new QTableView(central);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    listModel_ = std::make_unique<TemplateListModel>(context_.dataServer());
    DBGrid1->setModel(listModel_.get());
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setShowGrid(true);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGrid1->setMinimumSize(200, 150);
    DBGrid1->setMaximumSize(800, 600);
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 6);
    // setModel gives the view a new selection model, so this connection has to come after it. The
    // row is -1 when no index is current.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { listModel_->setCurrentRecord(current.row()); });
    DBGrid1->hide();
    DBGrid1->setEnabled(false);
    // Set last: eventFilter compares with centralWidget() before it touches the scroll area and
    // the grid, so a resize cannot reach them until both exist.
    setCentralWidget(central);
}

// The loop index is the panel number that setPanelText takes: 0 shows the label size, 3 the
// current action. Panel 3 also takes the remaining width through its stretch of 1.
void TMainForm::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("MainStatus"));
    const int widths[4] = {150, 100, 100, 200};
    const char* const texts[4] = {" Label", "X:", "Y:", "Action"};
    for (int i = 0; i < 4; ++i) {
        panels_[i] = new QLabel(QString::fromLatin1(texts[i]), bar);
        panels_[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
        // The widths of the panels; a longer text (another font than the platform's own) widens
        // its panel rather than being cut.
        panels_[i]->setMinimumWidth(widths[i]);
        panels_[i]->setFrameShape(QFrame::StyledPanel);
        panels_[i]->setFrameShadow(QFrame::Sunken);
        bar->addWidget(panels_[i], i == 3 ? 1 : 0);
    }
}

void TMainForm::setDefaultFont() {
    // The canvas font is Arial, 8 points, no style, black; new text elements start with it.
    tPageDat& page = context_.pageDat();
    page.fontName = QStringLiteral("Arial");
    page.fontSize = 8;
    page.fontColor = 0;
    page.fontStyle = 0;
    page.fontCharset = 0;
}

// ---- status bar, enabling ----

QString TMainForm::panelText(int panel) const {
    return panel >= 0 && panel < 4 ? panels_[panel]->text() : QString();
}

void TMainForm::setPanelText(int panel, const QString& text) {
    if (panel >= 0 && panel < 4) panels_[panel]->setText(text);
}

void TMainForm::setUndoEnabled(bool on) {
    setCommandsEnabled({"mWorkUndo", "SpeedButUndo"}, on);
}

void TMainForm::setCommandsEnabled(const QStringList& names, bool on) {
    for (const QString& n : names)
        if (QAction* a = command(n)) a->setEnabled(on);
}

// SpeedButSave, SpeedButPreview and SpeedButPrint also belong to kLabelSizeGroup, so whichever of
// this method and CheckLabelSize runs last decides their state. showTemplate turns the group on
// after the size has passed.
void TMainForm::EnableCommands(bool on) {
    setCommandsEnabled(kTemplateShownGroup, on);
}

// Tests both sides against 0.3 to 12.0 inches, limits included, and switches saving, preview and
// printing to match. A label of 100 x 50 mm (3.94 x 1.97 in) passes; 100 x 5 mm fails because 5 mm
// is 0.20 in.
bool TMainForm::CheckLabelSize() {
    const tPageDat& page = context_.pageDat();
    auto inRange = [](double inch) { return inch >= 0.3 && inch <= 12.0; };
    labelSizeValid_ = inRange(page.widthInch()) && inRange(page.heightInch());
    setCommandsEnabled(kLabelSizeGroup, labelSizeValid_);
    return labelSizeValid_;
}

// Picks a zoom in steps of √2 that brings the label to a handy size, and stores it with the
// window's resolution in the shared metrics. For 4 x 2 in at 96 dpi, 384 x 192 is under both 400
// and 300, so one step gives 543 x 272 and the growing stops. With zoomSteps_ at 1 the final zoom
// is 2.0 and the size 768 x 384: the user's steps come after the limits and may exceed them.
bool TMainForm::FitZoom() {
    const tPageDat& page = context_.pageDat();
    DesignMetrics& m = context_.metrics();
    const double w = page.widthInch(), h = page.heightInch();
    m.DesignDpiX = logicalDpiX();
    m.DesignDpiY = logicalDpiY();
    double zoom = 1.0;
    auto W = [&] { return roundHalfEven(m.DesignDpiX * w * zoom); };
    auto H = [&] { return roundHalfEven(m.DesignDpiY * h * zoom); };
    for (int i = 0; i < 5 && W() < 400 && H() < 300; ++i)
        zoom *= M_SQRT2;
    // One side too large is enough to shrink: a 12 x 1 in label at 96 dpi goes from 1152 to 815 to
    // 576 pixels wide. The lower bound on zoom makes the loop end whatever the size.
    while ((W() > 700 || H() > 500) && zoom > 1e-6)
        zoom /= M_SQRT2;
    zoom *= std::pow(M_SQRT2, zoomSteps_);  // the user's steps from the fit (Ctrl+Plus/Minus)
    m.DesignZoom = zoom;
    setPanelText(0, QStringLiteral(" Label %1 mm  *  %2 mm")
                        .arg(fixed2(w * kMmPerInch), fixed2(h * kMmPerInch)));
    DummyLabel->move(static_cast<int>(W()) + 80, static_cast<int>(H()) + 80);
    return true;
}

// ---- template shown or not ----

void TMainForm::setCaption(const QString& fileName) {
    setWindowTitle(kProduct + QStringLiteral(" : ") + QFileInfo(fileName).fileName());
}

void TMainForm::closeSurface() {
    // Without a surface there is no list view either; a template shown anew shows its design.
    DBGrid1->hide();
    DBGrid1->setEnabled(false);
    frame_.reset();
}

// Builds the surface for the current page; callers have closed the previous one and switched the
// template commands off. A label size out of range returns early and leaves it that way, with
// frame_ null, which OpenTemplate reports as false.
void TMainForm::showTemplate() {
    if (!CheckLabelSize() || !FitZoom()) return;
    frame_ = std::make_unique<TEditFrame>(context_, state_, *this, scrollContents_);
    frame_->LayoutFrame();
    frame_->move(0, 0);
    frame_->Redraw();
    frame_->show();
    DummyLabel->raise();
    // The contents must cover both the surface and the marker: with DummyLabel at x 623 and 10
    // wide, right() is 632, so the width is at least 633.
    scrollContents_->resize(std::max(frame_->width(), DummyLabel->geometry().right() + 1),
                            std::max(frame_->height(), DummyLabel->geometry().bottom() + 1));
    MainScrollBox->show();
    EnableCommands(true);
}

// Returns true when the template may be given up. Cancel returns false, and so does Yes when the
// store is still modified after FileSave, for instance because no file name was chosen. No simply
// lets the caller go on. A true result has a side effect: the saving commands and FilePrint are
// switched off.
bool TMainForm::QuerySave() {
    TDataServer& store = context_.dataServer();
    if (store.IsActive() && store.Modified) {
        const QString name = QFileInfo(store.FileName).fileName();
        const QString text =
            store.FileName.isEmpty()
                ? QStringLiteral("Achtung!\nSoll die Labelvorlage gespeichernt werden?")
                : QStringLiteral("Achtung!\nSollen die Änderungen an %1 gespeichernt werden?")
                      .arg(name);
        const auto answer =
            context_.messages().show(MessagePort::Icon::Warning, text,
                                     MessagePort::Yes | MessagePort::No | MessagePort::Cancel);
        if (answer == MessagePort::Cancel) return false;
        if (answer == MessagePort::Yes) {
            FileSave();
            if (store.Modified) return false;
        }
    }
    setCommandsEnabled(kQuerySaveGroup, false);
    return true;
}

QHash<QString, bool> TMainForm::savedCommandStates() const {
    QHash<QString, bool> states;
    for (const QString& n : kQuerySaveGroup)
        if (const QAction* a = commands_.value(n)) states.insert(n, a->isEnabled());
    return states;
}

void TMainForm::restoreCommandStates(const QHash<QString, bool>& states) {
    for (auto it = states.begin(); it != states.end(); ++it)
        if (QAction* a = command(it.key())) a->setEnabled(it.value());
}

// ---- file commands ----

void TMainForm::FileNew() {
    // A new template abandoned in its page setup leaves the old one as it was, commands included.
    const QHash<QString, bool> before = savedCommandStates();
    if (!QuerySave()) return;
    if (!dialogs_.ExecPageDialog(true)) return restoreCommandStates(before);
    setWindowTitle(kProduct);
    TDataServer& store = context_.dataServer();
    store.FileName.clear();
    context_.itemDat().action = acNone;
    state_ = esIdle;
    EnableCommands(false);
    closeSurface();
    if (!CheckLabelSize()) return;
    MainScrollBox->hide();
    store.NewTemplate();
    // Steps chosen for the previous template do not carry over; the reset has to precede FitZoom,
    // which reads them.
    zoomSteps_ = 0;
    FitZoom();
    setWindowTitle(kProduct + QStringLiteral(" : [NEU]"));
    showTemplate();
}

void TMainForm::FileOpen() {
    if (!QuerySave()) return;
    OpenTemplate(files_.openName(this, settings_.labelDir));
}

// An empty name returns before anything is changed. Otherwise the old template's page data, name
// and surface are given up before loading, so a failed load leaves no surface. True means that a
// surface was built: a file that loads but has a label size out of range still gives false, though
// it has already joined the recent files.
bool TMainForm::OpenTemplate(const QString& fileName) {
    if (fileName.isEmpty()) return false;
    TDataServer& store = context_.dataServer();
    context_.pageDat().reset();
    store.FileName.clear();
    context_.itemDat().action = acNone;
    state_ = esIdle;
    EnableCommands(false);
    closeSurface();
    MainScrollBox->hide();
    if (!store.LoadTemplate(fileName)) return false;
    zoomSteps_ = 0;
    rememberFile(fileName);
    setCaption(store.FileName);
    showTemplate();
    return frame_ != nullptr;
}

// A template without a name goes through the file dialog. Nothing is returned; QuerySave learns
// the outcome from the store's Modified flag.
void TMainForm::FileSave() {
    TDataServer& store = context_.dataServer();
    if (store.FileName.isEmpty()) return FileSaveAs();
    store.SaveTemplate(store.FileName);
}

void TMainForm::FileSaveAs() {
    TDataServer& store = context_.dataServer();
    const QString name = files_.saveName(this, settings_.labelDir, store.FileName);
    if (name.isEmpty()) return;
    if (QFileInfo::exists(name)) {
        const QString text = QStringLiteral("Achtung!\nDatei %1 exstiert bereits.\nÜberschreiben?")
                                 .arg(QFileInfo(name).fileName());
        if (context_.messages().show(MessagePort::Icon::Warning, text,
                                     MessagePort::Yes | MessagePort::No) != MessagePort::Yes)
            return;
    }
    if (!store.SaveTemplate(name)) return;
    rememberFile(name);
    setCaption(store.FileName);
}

void TMainForm::rememberFile(const QString& fileName) {
    settings_.recent.add(QFileInfo(fileName).absoluteFilePath());
    fillRecentMenu();
}

// Rebuilds the menu from the stored list: a first entry for /labels/box.lbl gets the text &1
// box.lbl, with the full path as its tip. The file name is filled in by the last arg, so a percent
// sign in it is not taken for a placeholder.
void TMainForm::fillRecentMenu() {
    if (!recentMenu_) return;
    recentMenu_->clear();
    const QStringList& files = settings_.recent.files();
    for (int i = 0; i < files.size(); ++i) {
        const QString path = files[i];
        QAction* a = recentMenu_->addAction(
            QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(path).fileName()));
        a->setObjectName(QStringLiteral("RecentFile%1").arg(i + 1));
        a->setToolTip(path);
        a->setStatusTip(path);
        connect(a, &QAction::triggered, this, [this, path] { OpenRecent(path); });
    }
    recentMenu_->setEnabled(!files.isEmpty());
}

void TMainForm::OpenRecent(const QString& fileName) {
    if (!QuerySave()) return;
    OpenTemplate(fileName);
}

// Moves the user's zoom by √2 per step, or back to the fit when steps is 0. With zoomSteps_ at 6,
// another step in is clamped from 7 to 6, equals the present value and returns without rebuilding.
// A rebuild ends a selection or placement and, through closeSurface, leaves the list view for the
// design.
void TMainForm::zoomBy(int steps) {
    constexpr int kFarthest = 6;  // √2⁶ = 8 times larger or smaller than the fit
    const int wanted = steps == 0 ? 0 : std::clamp(zoomSteps_ + steps, -kFarthest, kFarthest);
    if (!frame_ || wanted == zoomSteps_) return;
    zoomSteps_ = wanted;
    // As after a page setup: the surface is made anew at the new zoom.
    context_.itemDat().action = acNone;
    state_ = esIdle;
    EnableCommands(false);
    closeSurface();
    showTemplate();
}

void TMainForm::ZoomIn() {
    zoomBy(1);
}

void TMainForm::ZoomOut() {
    zoomBy(-1);
}

void TMainForm::ZoomFit() {
    zoomBy(0);
}

void TMainForm::FilePreview() {
    dialogs_.ShowPreview();
}

void TMainForm::FilePrint() {
    // Marks set earlier must not carry over into this print run.
    context_.skipMarks().clear();
    dialogs_.PrintLabels();
}

void TMainForm::FilePrintSetup() {
    dialogs_.ShowPrinterSetup();
}

// Leaves the list first, so a cancelled dialog has to bring the surface back through ViewDesigner,
// as ViewList may have hidden it. Without an active template this becomes FileNew. An accepted
// dialog rebuilds the surface for the new page and keeps the user's zoom steps, unlike FileNew and
// OpenTemplate.
void TMainForm::FilePageSetup() {
    DBGrid1->hide();
    DBGrid1->setEnabled(false);
    if (!context_.dataServer().IsActive()) return FileNew();
    if (!dialogs_.ExecPageDialog(false)) {
        if (frame_) ViewDesigner();
        return;
    }
    context_.itemDat().action = acNone;
    state_ = esIdle;
    EnableCommands(false);
    closeSurface();
    MainScrollBox->hide();
    showTemplate();
}

// ---- element commands ----

bool TMainForm::EditElement(int kind) {
    switch (kind) {
        case acStaticText:
            return dialogs_.ExecTextDialog(false);
        case acExpression:
            return dialogs_.ExecExprDialog(false);
        case acBarcode:
            return dialogs_.ExecBarcodeDialog(false);
        case acGraphic:
            return dialogs_.ExecGraphicDialog(false);
        case acPicture:
            return dialogs_.ExecPictureDialog(false);
        default:
            return false;
    }
}

// The dialog is passed as a pointer to its method, so text, expression and barcode share one
// sequence. Cancelling clears the action panel, unless an earlier insert is still being placed.
// After acceptance ViewDesigner must precede StartPlacing, because ViewList leaves the surface
// hidden and disabled.
void TMainForm::insertElement(bool (DesignerDialogs::*exec)(bool), const QString& action) {
    if (!(dialogs_.*exec)(true)) {
        if (state_ != esPlacing) setPanelText(3, {});
        return;
    }
    if (!frame_) return;
    ViewDesigner();
    setPanelText(3, action);
    frame_->StartPlacing();
}

void TMainForm::InsertText() {
    insertElement(&DesignerDialogs::ExecTextDialog, QStringLiteral("Aktion : statischer Text"));
}

void TMainForm::InsertExpr() {
    insertElement(&DesignerDialogs::ExecExprDialog, QStringLiteral("Aktion : dynamischer Text"));
}

void TMainForm::InsertBarcode() {
    insertElement(&DesignerDialogs::ExecBarcodeDialog, QStringLiteral("Aktion : Barcode"));
}

void TMainForm::InsertGraphic() {
    dialogs_.ExecGraphicDialog(true);
}

void TMainForm::InsertPicture() {
    dialogs_.ExecPictureDialog(true);
}

// The surface drops its interaction state before the store takes the changes back, so that no
// selection or drag is carried across the undo. Drawing and list are then refreshed from the
// restored data. The undo commands stay on while HasChanges reports more to take back.
void TMainForm::Undo() {
    TDataServer& store = context_.dataServer();
    if (store.IsActive()) {
        if (frame_) frame_->ResetState();
        state_ = esIdle;
        store.UndoChanges();
        if (frame_) frame_->Redraw();
        refreshList();
    }
    setUndoEnabled(store.HasChanges());
}

// Needs a finished selection, not a drag: Delete pressed during a drag passes handleKey but does
// nothing here.
void TMainForm::EraseElement() {
    if (frame_ && state_ == esSelected && !listShown()) frame_->EraseSelected();
}

// ---- views ----

bool TMainForm::listShown() const {
    // isHidden tells whether the grid itself was hidden; isVisible would also be false while the
    // window is not shown.
    return !DBGrid1->isHidden();
}

void TMainForm::refreshList() {
    listModel_->refresh();
    DBGrid1->resizeColumnsToContents();
}

void TMainForm::ViewList() {
    if (!frame_) return;
    frame_->setEnabled(false);
    frame_->hide();
    refreshList();
    DBGrid1->show();
    DBGrid1->setEnabled(true);
    DBGrid1->raise();
}

void TMainForm::ViewDesigner() {
    if (!frame_) return;
    DBGrid1->hide();
    DBGrid1->setEnabled(false);
    frame_->show();
    frame_->setEnabled(true);
    // The list may have made another record current: the selection is then dropped.
    if ((state_ == esSelected || state_ == esDragging) && !frame_->SelectionIsCurrent())
        frame_->CancelSelection();
}

void TMainForm::ViewRefresh() {
    ViewDesigner();
    if (frame_) frame_->Redraw();
}

// ---- keyboard, start and close ----

void TMainForm::handleKey(int key) {
    // Keys act on an element only while the design is in view and something is selected or
    // dragged; during placing they are ignored here.
    if (!frame_ || listShown() || (state_ != esSelected && state_ != esDragging)) return;
    switch (key) {
        case Qt::Key_Escape:
            frame_->CancelSelection();
            break;
        case Qt::Key_Left:
            frame_->NudgeSelected(Nudge::Left);
            break;
        case Qt::Key_Up:
            frame_->NudgeSelected(Nudge::Up);
            break;
        case Qt::Key_Right:
            frame_->NudgeSelected(Nudge::Right);
            break;
        case Qt::Key_Down:
            frame_->NudgeSelected(Nudge::Down);
            break;
        case Qt::Key_Delete:
            EraseElement();
            break;
        default:
            break;
    }
}

// Handles resizes of the client area and key presses in this window. It returns false on each
// path, so the watched object still gets its event.
bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == centralWidget()) {
        // The scroll area and the list fill the client area, within their smallest and largest
        // sizes, from its top-left corner.
        const QSize area = static_cast<QResizeEvent*>(event)->size();
        // The largest size is applied before the smallest: an area of 1000 x 500 gives 800 x 500,
        // and 150 x 900 gives 200 x 600.
        for (QWidget* w : {static_cast<QWidget*>(MainScrollBox), static_cast<QWidget*>(DBGrid1)})
            w->setGeometry(
                QRect(QPoint(0, 0), area.boundedTo(w->maximumSize()).expandedTo(w->minimumSize())));
        return false;
    }
    // Key events also pass through the QWindow behind the window; isWidgetType leaves that one out
    // and makes the cast below valid.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        // Keys typed in another window, or while a modal dialog is open, must not move or delete
        // the selected element.
        if (w->window() == this && !QApplication::activeModalWidget())
            handleKey(static_cast<QKeyEvent*>(event)->key());
    }
    return false;  // the focused control still receives the key
}

// Opens the start file once, at the first show. The flag is cleared before the load is queued so
// that a later show does not repeat it, and the zero timer puts loading off until control is back
// in the event loop.
void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!openParamPending_) return;
    openParamPending_ = false;
    QTimer::singleShot(0, this, [this] { OpenTemplate(start_.templateFile); });
}

// Ignoring the event keeps the window open when the save query is cancelled or the template is
// still modified after saving. The closed signal is sent only for an accepted close.
void TMainForm::closeEvent(QCloseEvent* event) {
    if (QuerySave()) {
        event->accept();
        emit closed();
    } else {
        event->ignore();
    }
}

}  // namespace plenvo
