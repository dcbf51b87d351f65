// The main window `TMainForm`: menu, tool bar, status bar and a scroll area that shows the design
// surface of the open template or a list of its table.
//
// It carries out the file commands (new, open, save, save as), fits the design zoom to the label,
// checks the label size, opens the element and page dialogs, the preview, the print run, the
// printer setup and the about box through `DesignerDialogs`, asks before unsaved work is lost, and
// forwards the keyboard commands of the design surface. Every command has its menu item and/or
// tool button (QActions with the command's object name); the enabling groups follow the template
// being shown and its label size.
//
// One main window per designer process. It owns its design surface, list model and widgets; it
// borrows the designer's context, the program settings (for the template folder), the dialogs and
// the file dialogs, which all outlive it. The interaction state `EditState` lives here and is lent
// to the surface. While the list is shown, keys are not forwarded to the surface; when the design
// view returns and the store's current record is no longer the selected element, the selection is
// dropped. GUI thread only.
#pragma once

#include <QHash>
#include <QMainWindow>
#include <memory>

#include "designer/model/start_mode.h"
#include "edit_frame.h"
#include "edit_state.h"

class QAction;
class QLabel;
class QMenu;
class QScrollArea;
class QTableView;
class QToolBar;

namespace plenvo {

class DesignerContext;
class DesignerDialogs;
class FileDialogPort;
class TemplateListModel;
class tProgGlobals;

class TMainForm : public QMainWindow, public EditFrameHost {
    Q_OBJECT
  public:
    TMainForm(DesignerContext& context, tProgGlobals& settings, DesignerDialogs& dialogs,
              FileDialogPort& files, const StartOptions& start, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Window-level operations (also used by the automation object).
    void EnableCommands(bool on);
    bool CheckLabelSize();
    bool QuerySave();
    bool FitZoom();
    bool OpenTemplate(const QString& fileName);
    bool EditElement(int kind) override;

    // Commands.
    void FileNew();
    void FileOpen();
    void FileSave();
    void FileSaveAs();
    void FilePreview();
    void FilePrint();
    void FilePrintSetup();
    void FilePageSetup();
    void Undo();
    void EraseElement();
    void InsertText();
    void InsertExpr();
    void InsertBarcode();
    void InsertGraphic();
    void InsertPicture();
    void ViewRefresh();
    void ViewDesigner();
    void ViewList();
    // Design view zoom: a step of √2 in or out from the fitted zoom, and back to it.
    void ZoomIn();
    void ZoomOut();
    void ZoomFit();
    // Opens a template of the recent-files list (after the save question).
    void OpenRecent(const QString& fileName);

    TEditFrame* DesignFrame() const { return frame_.get(); }
    TEditState EditState() const { return state_; }
    bool LabelSizeValid() const { return labelSizeValid_; }
    bool OpenParamPending() const { return openParamPending_; }
    QString panelText(int panel) const;
    // A command's menu item or tool button by its object name.
    QAction* command(const QString& name) const { return commands_.value(name); }

    // EditFrameHost.
    void setPanelText(int panel, const QString& text) override;
    void setUndoEnabled(bool on) override;

  signals:
    // The window was closed (the save question allowed it).
    void closed();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildCommands();
    void buildMenus();
    void buildToolBar();
    void buildClientArea();
    void buildStatusBar();
    QAction* addCommand(const QString& name, const QString& text, const QString& hint,
                        void (TMainForm::*handler)());
    void setCommandsEnabled(const QStringList& names, bool on);
    // The commands the save query switches off, as they are, and put back so.
    QHash<QString, bool> savedCommandStates() const;
    void restoreCommandStates(const QHash<QString, bool>& states);
    void setDefaultFont();
    void showTemplate();
    void closeSurface();
    void setCaption(const QString& fileName);
    void insertElement(bool (DesignerDialogs::*exec)(bool), const QString& action);
    bool listShown() const;
    void handleKey(int key);
    void refreshList();
    void setShortcuts();
    void zoomBy(int steps);
    void rememberFile(const QString& fileName);
    void fillRecentMenu();

    DesignerContext& context_;
    tProgGlobals& settings_;
    DesignerDialogs& dialogs_;
    FileDialogPort& files_;
    StartOptions start_;
    TEditState state_ = esIdle;
    bool labelSizeValid_ = false;
    bool openParamPending_ = false;
    QHash<QString, QAction*> commands_;
    int zoomSteps_ = 0;  // steps of √2 from the fitted design zoom
    QMenu* recentMenu_ = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QScrollArea* MainScrollBox = nullptr;
    QWidget* scrollContents_ = nullptr;
    QLabel* DummyLabel = nullptr;
    QTableView* DBGrid1 = nullptr;
    std::unique_ptr<TemplateListModel> listModel_;
    QLabel* panels_[4] = {};
    std::unique_ptr<TEditFrame> frame_;
};

}  // namespace plenvo
