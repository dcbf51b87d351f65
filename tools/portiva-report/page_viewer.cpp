/*
 * Shows a page list one page at a time in a window built on the stack. The buttons change the
 * shared page number or resolution and then call show, which draws the page again and updates the
 * label and buttons.
 */
#include "tools/portiva-report/page_viewer.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace portiva {

void showPages(const report::PageListSink& pages, const std::string& title) {
    QWidget window;
    window.setObjectName("pageViewer");
    window.setWindowTitle(QStringLiteral("Berichts-Vorschau – ") + QString::fromStdString(title));
    auto* layout = new QVBoxLayout(&window);
    auto* bar = new QHBoxLayout;
    auto* back = new QPushButton(QStringLiteral("Zurück"));
    auto* next = new QPushButton(QStringLiteral("Weiter"));
    auto* smaller = new QPushButton(QStringLiteral("Verkleinern"));
    auto* larger = new QPushButton(QStringLiteral("Vergrößern"));
    auto* where = new QLabel;
    for (QWidget* w : std::initializer_list<QWidget*>{back, next, smaller, larger, where})
        bar->addWidget(w);
    bar->addStretch();
    layout->addLayout(bar);
    auto* scroll = new QScrollArea;
    auto* page = new QLabel;
    scroll->setWidget(page);
    scroll->setWidgetResizable(false);
    layout->addWidget(scroll);
    std::size_t current = 0;
    double dpi = 72;
    // Adding 1 to current, instead of taking 1 from count, keeps the unsigned comparison right for
    // an empty list, which reads "Seite 0 von 0" with both page buttons off.
    const auto show = [&] {
        const std::size_t count = pages.pages().size();
        page->setPixmap(QPixmap::fromImage(pages.image(current, dpi)));
        page->adjustSize();
        where->setText(QStringLiteral("Seite %1 von %2").arg(count ? current + 1 : 0).arg(count));
        back->setEnabled(current > 0);
        next->setEnabled(current + 1 < count);
    };
    QObject::connect(back, &QPushButton::clicked, [&] {
        if (current > 0) --current;
        show();
    });
    QObject::connect(next, &QPushButton::clicked, [&] {
        if (current + 1 < pages.pages().size()) ++current;
        show();
    });
    QObject::connect(smaller, &QPushButton::clicked, [&] {
        // Zooming renders the page anew at another resolution: from 72 one step gives 57.6 or 90,
        // held between 24 and 300.
        dpi = std::max(24.0, dpi / 1.25);
        show();
    });
    QObject::connect(larger, &QPushButton::clicked, [&] {
        dpi = std::min(300.0, dpi * 1.25);
        show();
    });
    show();
    window.resize(900, 1000);
    window.show();
    // The button handlers refer to local variables, so the event loop must finish before this
    // function returns.
    QApplication::exec();
}

}  // namespace portiva
