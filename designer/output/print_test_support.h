// Test support for print runs: a print target that keeps every page as an image, and a print
// dialog answered by the test. Tests only.
#pragma once

#include <QImage>
#include <QList>
#include <QPainter>
#include <functional>
#include <optional>

#include "print_dialog.h"
#include "print_target.h"

namespace plenvo::testing {

inline constexpr int kDpi = 40;

// A print target that keeps every page (8 × 10 inches) as an image at a low resolution.
class ImagePages : public PrintTarget {
  public:
    bool isPrinting() const override { return canvas_ != nullptr; }
    void setDocName(const QString& title) override { docName = title; }
    bool beginJob(QPainter& canvas) override {
        ++jobs;
        pages.clear();
        canvas_ = &canvas;
        return open();
    }
    bool newPage() override {
        canvas_->end();
        return open();
    }
    bool endJob(QPainter& canvas) override {
        canvas_ = nullptr;
        return canvas.end();
    }

    QString docName;
    int jobs = 0;
    QList<QImage> pages;

  private:
    bool open() {
        QImage page(8 * kDpi, 10 * kDpi, QImage::Format_RGB32);
        page.setDotsPerMeterX(qRound(kDpi / 0.0254));
        page.setDotsPerMeterY(page.dotsPerMeterX());
        page.fill(Qt::red);
        pages << page;
        return canvas_->begin(&pages.back());
    }
    QPainter* canvas_ = nullptr;
};

// Answers the print dialog from the test.
class ScriptedDialog : public PrintDialogPort {
  public:
    std::optional<PrintChoice> exec() override {
        ++shown;
        if (during) during();
        return answer;
    }
    std::optional<PrintChoice> answer = PrintChoice{};
    std::function<void()> during;
    int shown = 0;
};

}  // namespace plenvo::testing
