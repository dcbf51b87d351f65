/*
 * Implements the application's window operations on Qt widgets. createForm and loadFormFile build
 * a widget, from a registered factory or a form file, and wrap it in a QtForm that the caller owns
 * and through which it is shown and released. The wait and progress windows are created on first
 * show, updated by later calls and destroyed by their close calls. readEvents blocks in an event
 * loop until endEvents ends it. The main window is held by a guarded pointer, so its operations do
 * nothing once it is gone.
 */
#include "runner/ui/qt_application_windows.h"

#include <QApplication>
#include <QFile>
#include <QUiLoader>
#include <QWidget>

#include "runner/core/runner_error.h"
#include "runner/ui/qt_text.h"

namespace portiva {

namespace {

// A form of the collection over its widget; the widget may be deleted by Qt (a user closing a
// form that deletes itself), after which the form answers as an empty one.
class QtForm : public AppForm {
  public:
    QtForm(QWidget* widget, std::string className, QWidget* main)
        : widget_(widget), className_(std::move(className)), main_(main) {}
    ~QtForm() override {
        // Deletion is deferred to the event loop, because the form may be dropped while one of its
        // widget's own event handlers is still running.
        if (widget_) widget_->deleteLater();
    }
    std::string className() const override { return className_; }
    std::string name() const override {
        return widget_ ? fromQt(widget_->objectName()) : std::string();
    }
    FormSize size() const override {
        return widget_ ? FormSize{widget_->width(), widget_->height()} : FormSize{};
    }
    bool hasBorder() const override {
        return widget_ && !(widget_->windowFlags() & Qt::FramelessWindowHint);
    }
    void giveSizableBorder() override {
        if (!widget_) return;
        // Changing the flags also hides the widget, so this belongs before show.
        widget_->setWindowFlags(widget_->windowFlags() & ~Qt::FramelessWindowHint);
        // The size limits must go as well, or a form with a fixed size could not be resized
        // despite its border.
        widget_->setMinimumSize(0, 0);
        widget_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    void show(bool modal) override {
        if (!widget_) return;
        if (main_) {
            const QRect area = main_->frameGeometry();
            // Centres the form over the main window including its title bar and frame; without a
            // main window the form keeps its position.
            widget_->move(area.center() - widget_->rect().center());
        }
        if (!modal) {
            widget_->show();
            return;
        }
        widget_->setWindowModality(Qt::ApplicationModal);
        // A modal form must outlive its closing, so that the caller can still query it after show
        // returns; release or the destructor deletes it.
        widget_->setAttribute(Qt::WA_DeleteOnClose, false);
        QEventLoop loop;
        widget_->installEventFilter(&closeWatch_);
        closeWatch_.loop = &loop;
        widget_->show();
        // Blocks the caller while events, including those of the form itself, continue to be
        // handled in this nested loop.
        loop.exec();
    }
    void activate() override {
        if (!widget_) return;
        widget_->raise();
        widget_->activateWindow();
    }
    bool alwaysOnTop() const override {
        return widget_ && (widget_->windowFlags() & Qt::WindowStaysOnTopHint);
    }
    void setAlwaysOnTop(bool onTop) override {
        // Leaving early when nothing changes spares a visible form the hiding and showing again
        // that a flag change costs.
        if (!widget_ || alwaysOnTop() == onTop) return;
        // Must be read before the flag changes, since afterwards the widget counts as hidden.
        const bool visible = widget_->isVisible();
        widget_->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        if (visible) widget_->show();  // changing the flags hides a window
    }
    void release() override {
        if (!widget_) return;
        // Disabled first, so that the form takes no more user input between now and its deferred
        // deletion.
        widget_->setEnabled(false);
        widget_->close();
        widget_->deleteLater();
        // From here on the form answers as an empty one, and the destructor does not schedule the
        // widget a second time.
        widget_ = nullptr;
    }

  private:
    // Ends a modal form's loop when the form hides or goes.
    struct CloseWatch : QObject {
        QEventLoop* loop = nullptr;
        bool eventFilter(QObject*, QEvent* e) override {
            if ((e->type() == QEvent::Hide || e->type() == QEvent::Close) && loop) loop->quit();
            // False lets the event go on to the widget; the watch only observes.
            return false;
        }
    };
    QPointer<QWidget> widget_;
    std::string className_;
    QPointer<QWidget> main_;
    CloseWatch closeWatch_;
};

}  // namespace

QtApplicationWindows::QtApplicationWindows(QWidget* mainWindow) : main_(mainWindow) {}

QtApplicationWindows::~QtApplicationWindows() = default;

void QtApplicationWindows::registerFormClass(const std::string& className, FormFactory factory) {
    // Registering the same name again replaces the earlier factory.
    classes_[className] = std::move(factory);
}

// Returns nullptr both for an unregistered class and for a factory that builds nothing, whereas
// loadFormFile throws. The lookup is exact, so the case of the name matters.
std::unique_ptr<AppForm> QtApplicationWindows::createForm(
    const std::string& className, const std::vector<xbase::Value>& arguments) {
    const auto it = classes_.find(className);
    if (it == classes_.end()) return nullptr;
    QWidget* widget = it->second(arguments);
    if (!widget) return nullptr;
    // activeForm recognises forms by object name, so a widget without one takes its class name.
    if (widget->objectName().isEmpty()) widget->setObjectName(toQt(className));
    return std::make_unique<QtForm>(widget, className, main_);
}

std::unique_ptr<AppForm> QtApplicationWindows::loadFormFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        throw RunnerError(xbase::err::kFileNotFound, "Formulardatei nicht lesbar: " + path,
                          "DOFORM");
    }
    QString error;
    QWidget* widget = nullptr;
    if (reader_) {
        widget = reader_(file, error);
    } else {
        QUiLoader loader;
        widget = loader.load(&file);
        error = loader.errorString();
    }
    if (!widget) {
        throw RunnerError(kUserDefinedError,
                          "Formulardatei fehlerhaft: " + path + " (" + fromQt(error) + ")",
                          "DOFORM");
    }
    // Makes the loaded widget a top-level window, whatever type the form file gave it.
    widget->setWindowFlags(widget->windowFlags() | Qt::Window);
    return std::make_unique<QtForm>(widget, fromQt(widget->objectName().toUpper()), main_);
}

FormSize QtApplicationWindows::mainWindowSize() const {
    if (!main_) return {};
    // resizeMainWindow fixes the size, which makes the minimum equal to it; unlike the current
    // size, it does not depend on whether the window is minimised.
    return {main_->minimumWidth(), main_->minimumHeight()};
}

void QtApplicationWindows::resizeMainWindow(FormSize size) {
    if (main_) main_->setFixedSize(size.width, size.height);
}

// Matches by name, not by widget: of two candidates with the same name the first in the list is
// returned. Without an active Qt window the answer is nullptr.
AppForm* QtApplicationWindows::activeForm(const std::vector<AppForm*>& candidates) {
    QWidget* active = QApplication::activeWindow();
    for (AppForm* form : candidates) {
        if (active && fromQt(active->objectName()) == form->name()) return form;
    }
    return nullptr;
}

void QtApplicationWindows::showWait(const std::string& message, const std::string& animationFile) {
    // A wait window already on screen only changes its text; animationFile counts only when the
    // window is created.
    if (wait_) {
        wait_->setMessage(toQt(message));
        return;
    }
    wait_ = std::make_unique<cWaitForm>(toQt(message), QString::fromStdString(animationFile));
    wait_->show();
    // Paints at once instead of through the event loop, which may not run while the caller is
    // busy.
    wait_->repaint();
}

void QtApplicationWindows::closeWait() {
    wait_.reset();
}

// The information text is used only on creation, since it decides the window's height; later texts
// go through updateProgress. An empty title leaves the title of an existing window unchanged.
void QtApplicationWindows::showProgress(const ProgressBarState& state, const std::string& title,
                                        const std::optional<std::string>& information) {
    if (!progress_) {
        std::optional<QString> info;
        if (information) info = toQt(*information);
        progress_ = std::make_unique<ProgressBar>(toQt(title), info);
        progress_->show();
    } else if (!title.empty()) {
        progress_->setTitle(toQt(title));
    }
    progress_->setState(state);
    progress_->update();
}

// Without a progress window this does nothing. With redrawBar false the new state is stored but
// shows only at the next repaint of the bar.
void QtApplicationWindows::updateProgress(const ProgressBarState& state, bool redrawBar,
                                          const std::optional<std::string>& information) {
    if (!progress_) return;
    progress_->setState(state);
    if (information) progress_->setInformation(toQt(*information));
    if (redrawBar) progress_->redrawBar();
}

void QtApplicationWindows::closeProgress() {
    progress_.reset();
}

void QtApplicationWindows::readEvents() {
    // There is one loop object, so calls cannot nest: exec on a loop already running returns at
    // once.
    events_.exec();
}

void QtApplicationWindows::endEvents() {
    // Has an effect only while readEvents is running; an earlier quit is not remembered by the
    // next exec.
    events_.quit();
}

void QtApplicationWindows::minimiseMainWindow() {
    if (main_) main_->showMinimized();
}

void QtApplicationWindows::restoreMainWindow() {
    if (main_) main_->showNormal();
}

void QtApplicationWindows::enableMainWindow(bool enabled) {
    if (main_) main_->setEnabled(enabled);
}

void QtApplicationWindows::closeMainWindow() {
    if (main_) main_->close();
}

}  // namespace portiva
