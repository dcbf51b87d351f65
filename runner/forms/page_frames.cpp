/*
 * Fills a tab frame lazily: the show event runs fillPages, which first makes sure that pages exist
 * and then builds a window of the named class inside each page that names one. The tab count and
 * filled_ keep a second call from repeating the work.
 */
#include "runner/forms/page_frames.h"

#include <exception>

#include "runner/forms/form_class.h"

namespace portiva {

PageFrame::PageFrame(int pages, FormContext& context, QWidget* parent)
    : QTabWidget(parent), context_(context), pages_(pages) {
    setObjectName(QStringLiteral("PageFrm%1").arg(pages));
}

void PageFrame::ensurePages() {
    // One existing tab is enough to suppress creation, even when there are fewer than pages_.
    if (count() > 0) return;
    for (int i = 1; i <= pages_; ++i) {
        auto* p = new QWidget;
        p->setObjectName(QStringLiteral("Page%1").arg(i));
        addTab(p, QStringLiteral("Page%1").arg(i));
    }
}

QWidget* PageFrame::page(int number) {
    ensurePages();
    return widget(number - 1);
}

void PageFrame::fillPages() {
    ensurePages();
    if (filled_) return;
    // Set before building, so a nested or later show cannot fill the pages twice; a failed page is
    // not retried.
    filled_ = true;
    static const std::vector<xbase::Value> kNoArguments;
    for (int i = 0; i < count(); ++i) {
        QWidget* p = widget(i);
        const QString name = p->property("cwin").toString().trimmed();
        if (name.isEmpty()) continue;
        const FormClass* c = findFormClass(name.toStdString());
        if (!c) continue;  // an unknown class leaves the page empty, as the frame is told to
        try {
            QWidget* win = c->create(FormArgs{context_, p, kNoArguments});
            if (!win) continue;
            win->setParent(p);
            // Changing the window flags hides a widget, hence the show() at the end.
            win->setWindowFlags(Qt::Widget | Qt::FramelessWindowHint);
            win->setObjectName(QStringLiteral("oWin"));
            // Lifts size limits the class may have set, which would otherwise override the
            // geometry below.
            win->setMinimumSize(0, 0);
            win->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            win->setGeometry(0, 0, width() - 4, height() - 30);
            win->show();
        } catch (const std::exception&) {
            // A class that fails to build leaves its page empty, as the frame is told to.
        }
    }
}

void PageFrame::showEvent(QShowEvent* event) {
    fillPages();
    QTabWidget::showEvent(event);
}

}  // namespace portiva
