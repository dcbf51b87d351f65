// The platform's page setup dialog, behind a small interface.
//
// The page setup dialog of the designer hands the platform dialog the margins it wants, in
// thousandths of an inch, and gets back the margins the user accepted (limited by the printer's
// own minimum margins) and the size of the paper chosen, in the same unit. The chosen paper and
// printer become the platform printer's current settings. The program uses `QtPageSetup`
// (QPageSetupDialog on the designer's printer); tests use their own implementation.
// GUI thread only.
#pragma once

#include <optional>

class QPrinter;
class QWidget;

namespace plenvo {

// Thousandths of an inch.
struct PaperSetup {
    int left = 0, top = 0, right = 0, bottom = 0;
    int paperWidth = 0, paperHeight = 0;
};

class PageSetupPort {
  public:
    virtual ~PageSetupPort() = default;
    // Shows the dialog with `setup`'s margins; false when cancelled. On true, `setup` holds the
    // accepted margins and the paper size.
    virtual bool exec(PaperSetup& setup, QWidget* parent) = 0;
    // The paper and margins of the current printer (also of the one Qt keeps when no printer is
    // installed: the paper last chosen), without a dialog; nothing when not known.
    virtual std::optional<PaperSetup> current() const { return std::nullopt; }
    // Makes the paper of that size (millimetres, portrait) the current printer's paper.
    virtual void setPaper(double widthMm, double heightMm) {
        (void)widthMm;
        (void)heightMm;
    }
};

// QPageSetupDialog on a borrowed printer (the printer service's current printer). The platform
// dialog works on native (CUPS) printers only; on any other the dialog counts as cancelled.
class QtPageSetup : public PageSetupPort {
  public:
    explicit QtPageSetup(QPrinter& printer) : printer_(printer) {}
    bool exec(PaperSetup& setup, QWidget* parent) override;
    std::optional<PaperSetup> current() const override { return readSetup(printer_); }
    void setPaper(double widthMm, double heightMm) override;

    // The two halves around the dialog: the wanted margins onto the printer (which keeps them no
    // smaller than its own minimum ones), and the printer's margins and paper as it is oriented.
    static void handMargins(QPrinter& printer, const PaperSetup& setup);
    static PaperSetup readSetup(const QPrinter& printer);

  private:
    QPrinter& printer_;
};

}  // namespace plenvo
