// The painter `tPainter`: a label template turned into pixels on any QPainter surface.
//
// It converts the template's 1/10000-inch geometry into device pixels with the device's pixels
// per inch and a zoom factor (every rounding to the nearest pixel, halves to the even neighbour),
// draws the three element kinds (static texts, expressions boxed and clipped in their box,
// barcodes as one-pixel lines from the encoders' width patterns), every element clipped at the
// label's edge as the design surface clips it, draws cut marks, places labels
// on a sheet in rows and columns, leaves the positions marked in the skip marks empty, and pulls
// one record per label from the record source. The painter draws the elements it is given; a
// label's come from the store's iteration, which leaves the store's cursor and the process's
// tItemDat (the dialogs' edit buffer) as they were.
//
// A painter is created by its user (design surface, preview, print run) and lives as long as it;
// it borrows the designer's context and, between `Setup` and the end of drawing, the QPainter.
// The "canvas font" (font and text colour) is the painter's own and carries over from one element
// to the next when an element names no font. Before `DrawPage`, `DrawPosition` or `SkipPage` the
// caller clears `Started` and sets `CutMarks`; for `DrawLabel` alone it clears `Started`, calls
// `ClearPage` and positions the record source with GetFirst itself. Single-threaded.
#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSizeF>

#include "module_symbol.h"

class QPainter;

namespace plenvo {

class DesignerContext;
class tItemDat;

// How many of `count` labels in a row (or column) lie wholly on paper of `paper` inches, the
// first at `margin`, each `size` long with `gap` between them; all of them when the paper is not
// known (0). A label that reaches past the paper's edge by less than 1/1000 inch still fits.
int FittingLabels(double margin, double size, double gap, int count, double paper);

class tPainter {
  public:
    explicit tPainter(DesignerContext& context);
    virtual ~tPainter() = default;
    tPainter(const tPainter&) = delete;
    tPainter& operator=(const tPainter&) = delete;

    bool CutMarks = false;  // cut marks around every label
    bool Started = false;   // the record source is positioned on its first record in this run
    double OffsetX = 0;     // left edge of the printable area from the paper edge, inches
    double OffsetY = 0;     // the same for the top edge
    bool NewPage = false;   // the next label drawn is the first of a new sheet
    QPainter* Canvas = nullptr;
    int DpiX = 0, DpiY = 0;
    double Zoom = 1.0;
    // The paper the sheet lies on, inches as oriented; empty when not known. A position that
    // does not lie wholly on it is neither drawn nor given a record, on the preview as on paper.
    // Setup takes it from a paged device, otherwise from the current printer.
    QSizeF Paper;

    // Called before the first label of every sheet; false stops the sheet (a cancelled print).
    virtual bool StartPage() { return true; }

    // Binds the painter to the canvas: resolution and printable-area offsets from its device
    // (a paged device's offset is where its paint area starts on the paper), Arial 8 points.
    void Setup(QPainter& canvas, double zoom);
    // White solid brush, black one-pixel pen, the canvas's clip area (or the device) white.
    void ClearPage();
    // The canvas font from an element; an empty font name leaves it as it is.
    void SelectItemFont(const tItemDat& item);
    // Draws the element on the label whose origin is (x, y) inches.
    void DrawItem(const tItemDat& item, double x, double y);
    // Cut marks when wanted, then every element of the template in table order.
    void DrawLabel(double x, double y);
    // One label position of the current sheet, column and row from 1; false when the record
    // source has no record for it or the sheet cannot be started.
    bool DrawPosition(int column, int row);
    // One sheet; false when the records ran out on it.
    bool DrawPage();
    // Takes one sheet's worth of records without drawing; skip marks are not consulted.
    bool SkipPage();
    // The sheets a print run of every sheet would print from the record source's first record,
    // skip marks and paper as they are (one without a record source, as the run prints; at most
    // `limit`). Walks the records; draws nothing.
    int CountSheets(int limit);
    // Takes the records of `count` sheets as the print run uses them (skip marks and paper
    // included) without drawing, from the first record; false when they ran out before.
    bool PassSheets(int count);
    void ClearSkipMarks();
    // True when every position of the current layout (across × down) that fits the paper is
    // marked.
    bool AllPositionsSkipped() const;
    // The label columns and rows of the layout that fit the paper (see `Paper`).
    int FittingAcross() const;
    int FittingDown() const;
    bool Fits(int column, int row) const {
        return column <= FittingAcross() && row <= FittingDown();
    }

    const QFont& canvasFont() const { return font_; }

  private:
    int pixelX(double inch) const;
    int pixelY(double inch) const;
    QPoint itemPixel(const tItemDat& d, double x, double y) const;
    bool advanceRecord();
    qsizetype shownLength() const;
    void writeText(const QPoint& at, const QString& whole, int orient);
    void drawExpression(const tItemDat& d, const QPoint& at, QString value);
    void drawBarcode(const tItemDat& d, const QPoint& at, const QString& value);
    // A symbol's frame: its box along and across the code, the text band and the module
    // (inches), pixels per inch each way; edges in whole pixels from the anchor.
    struct ModuleFrame {
        double along = 0, across = 0, band = 0, module = 0;
        double alongPixels = 0, acrossPixels = 0;
        int alongEdge(double modules) const;
        int acrossEdge(double inch) const;
    };
    void drawModules(const tItemDat& d, const QPoint& at, ModuleCode code, const QString& value);
    int drawModuleRows(const ModuleSymbol& symbol, const ModuleFrame& f);
    void drawSymbolText(const QRect& band, const QString& text);
    void drawUnknownBarcode(const tItemDat& d, const QPoint& at, const QString& value);
    // The element's box on the canvas, its anchor at `at` (the orientation's corner).
    QRect itemBox(const tItemDat& d, const QPoint& at) const;
    void drawCutMarks(double x, double y);
    void fillPixels(int x1, int y1, int x2, int y2);
    void drawRun(int x, int y, int dx, int dy, int length);

    DesignerContext& context_;
    QFont font_;
    QColor fontColor_ = Qt::black;
};

}  // namespace plenvo
