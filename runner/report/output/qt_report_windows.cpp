/*
 * Reads and applies the main window's frame, and opens the table browser and the designer with
 * that window as parent. The main window is held by a guarded pointer: once it is gone, reading
 * gives an empty frame and applying does nothing. The browser works on whichever work area is
 * current when it is opened.
 */
#include "runner/report/output/qt_report_windows.h"

#include <QMenuBar>

#include "runner/report/output/printer_choice.h"
#include "runner/report/output/table_browser.h"
#include "runner/ui/qt_text.h"

namespace portiva::report {

QtReportWindows::QtReportWindows(QMainWindow* mainWindow, xbase::Session& session,
                                 UserInterfacePort& ui)
    : main_(mainWindow), session_(session), ui_(ui), interactive_(!headlessPlatform()) {}

MainWindowFrame QtReportWindows::mainWindowFrame() const {
    if (!main_) return {};
    // For a maximised window this is the size it would return to, so a frame that is read and
    // applied later does not carry the screen's size.
    const QSize size = main_->isMaximized() ? main_->normalGeometry().size() : main_->size();
    const Qt::WindowFlags flags = main_->windowFlags();
    return MainWindowFrame{{size.width(), size.height()},
                           flags.testFlag(Qt::WindowCloseButtonHint),
                           flags.testFlag(Qt::WindowMaximizeButtonHint),
                           main_->isMaximized(),
                           main_->menuBar()->isVisible(),
                           main_->isEnabled()};
}

void QtReportWindows::setMainWindowFrame(const MainWindowFrame& frame) {
    if (!main_) return;
    // CustomizeWindowHint lets the single button hints count instead of the platform's default
    // title bar. The flags are compared first, so an unchanged frame does not hide and reshow the
    // window.
    Qt::WindowFlags flags = main_->windowFlags() | Qt::CustomizeWindowHint;
    flags.setFlag(Qt::WindowCloseButtonHint, frame.closable);
    flags.setFlag(Qt::WindowMaximizeButtonHint, frame.maximizable);
    if (flags != main_->windowFlags()) {
        const bool visible = main_->isVisible();
        const bool minimised = main_->isMinimized();
        main_->setWindowFlags(flags);
        // Changing the flags hides a window; it comes back in the state it had.
        if (visible) minimised ? main_->showMinimized() : main_->show();
    }
    // Comes before the resize, so that the new size applies to the normal window and not to the
    // maximised one.
    if (!frame.maximised && main_->isMaximized()) main_->showNormal();
    // The runner's main window has a fixed size; the frame's size is kept within its limits.
    if (frame.size.width > 0 && frame.size.height > 0) {
        main_->resize(frame.size.width, frame.size.height);
    }
    main_->menuBar()->setVisible(frame.menus);
    main_->setEnabled(frame.enabled);
}

bool QtReportWindows::openDesigner(const DesignerWindow& window) {
    // Calling an empty std::function would throw; false tells the caller that nothing was opened.
    if (!designer_) return false;
    return designer_(window, main_);
}

void QtReportWindows::browseTable(const BrowseWindow& window) {
    if (!interactive_) {
        ui_.writeLine(window.title + ": ohne Bildschirm nicht angezeigt.");
        return;
    }
    xbase::WorkArea& area = session_.current();
    TableBrowser browser(
        session_, area,
        BrowseSetup{toQt(window.title), QSize(window.size.width, window.size.height),
                    toQt(window.fontName), window.fontPoints},
        main_);
    // Has to happen before run(), since changing the flags of a visible window hides it.
    if (!window.onTop) browser.setWindowFlag(Qt::WindowStaysOnTopHint, false);
    browser.run();
}

}  // namespace portiva::report
