// The preview window of a report or label run ("Berichts-Vorschau").
//
// Shows the pages of a finished run one at a time on a grey desk: a tool bar with first,
// previous, next and last page, the page line ("Seite 2 von 7"), the zoom ("Ganze Seite",
// "Seitenbreite", 50 % to 200 %), "Drucken…" (left out when the window has no print button)
// and "Schließen". Keys: Page Up / Page Down and Home / End turn the pages, "+" and "-" zoom,
// Escape closes. The window can be resized and maximised and closed, not minimised, and stays
// on top; `show` places it at the top left with the size asked for, or centred at its own size.
// Printing calls the print function the caller gave (which asks for the printer first).
//
// The pages come from a `PreviewDocument`, drawn at the zoom's resolution when shown. A widget
// of the GUI thread.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QSizeF>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <optional>

namespace portiva::report {

class PreviewDocument {
  public:
    virtual ~PreviewDocument() = default;
    virtual int pageCount() const = 0;
    // The paper in inches.
    virtual QSizeF paperInches() const = 0;
    // Page `index` (from 0) drawn on white at `dpi` pixels per inch.
    virtual QImage page(int index, double dpi) const = 0;
};

struct PreviewOptions {
    QString title;
    std::optional<QSize> size;  // placed at the top left; none: centred, default size
    bool printButton = true;
    std::function<void(QWidget* parent)> print;  // asks for the printer and prints the pages
};

class ReportPreview : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kDefaultWidth = 800, kDefaultHeight = 600;

    ReportPreview(const PreviewDocument& document, PreviewOptions options,
                  QWidget* parent = nullptr);

    // Shows the window modal and returns when it was closed.
    void run();

    int currentPage() const { return page_; }  // from 0
    void showPage(int index);
    // Zoom as a factor of the paper's real size (1.0 = 100 %); fitting modes follow the window.
    enum class Fit { None, Page, Width };
    void setZoom(double factor);
    void setFit(Fit fit);
    double zoom() const { return zoom_; }
    QString pageLine() const;
    bool hasPrintButton() const { return print_ != nullptr; }
    // The page as it is shown now.
    const QImage& shownImage() const { return shown_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildToolBar(QToolBar* bar);
    void zoomChosen(int index);
    void stepZoom(int direction);
    void redraw();
    double fittedZoom() const;

    const PreviewDocument& document_;
    PreviewOptions options_;
    QScrollArea* scroll_;
    QLabel* canvas_;
    QLabel* pageLabel_;
    QComboBox* zoomBox_;
    QToolButton* first_;
    QToolButton* previous_;
    QToolButton* next_;
    QToolButton* last_;
    QToolButton* print_ = nullptr;
    QImage shown_;
    int page_ = 0;
    double zoom_ = 1.0;
    Fit fit_ = Fit::Page;
};

}  // namespace portiva::report
