#include "runner/report/designer/designer_opener.h"

#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include "runner/ui/qt_text.h"
#include "xbase/session/session.h"

namespace portiva::report::designer {

namespace {

// Ends the modal loop when the window is gone: a close it accepted hides it.
class ClosedWatch : public QObject {
  public:
    explicit ClosedWatch(QEventLoop& loop) : loop_(loop) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide) loop_.quit();
        return false;
    }

  private:
    QEventLoop& loop_;
};

}  // namespace

bool openDesignerWindow(const portiva::DesignerWindow& window, xbase::Session& session,
                        QWidget* mainWindow, const DesignerHooks& hooks) {
    DesignerSetup setup;
    setup.path = window.path;
    setup.title = toQt(window.title);
    if (window.size.width > 0 && window.size.height > 0)
        setup.size = QSize(window.size.width, window.size.height);
    setup.sources = expressionSources(session.area(session.currentNumber()), session.functions());
    setup.preview = hooks.preview;
    if (hooks.prompts) setup.prompts = *hooks.prompts;
    // Not a child of the main window: the runner disables that while the designer is open, and a
    // child window would be disabled with it.
    LayoutDesigner designer(session.fileSystem(), std::move(setup));
    if (mainWindow) designer.move(mainWindow->window()->geometry().topLeft());
    designer.setWindowFlag(Qt::WindowStaysOnTopHint, window.onTop);
    designer.setWindowModality(Qt::ApplicationModal);
    if (!designer.load()) return false;
    QEventLoop loop;
    ClosedWatch watch(loop);
    designer.installEventFilter(&watch);
    designer.show();
    if (hooks.shown) QTimer::singleShot(0, &designer, [&] { hooks.shown(designer); });
    loop.exec();
    return true;
}

}  // namespace portiva::report::designer
