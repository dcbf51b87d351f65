// The identifier inputs of the stock table `prolag`: `cIdInpBox` (a box with a list) and
// `IdInpGrid` (a box with a drop-down grid and the hidden EAN box).
//
// `cIdInpBox`: an 8-digit box and a narrow list button; the list shows the identifier as 8
// digits with leading zeros, the article number and the receipt date (75, 145, 70 pixels).
// F4 or Alt+Down moves to the list and opens it. An empty box is valid and makes the list
// button a tab stop. Choosing a row (Enter, click) copies its identifier into `identnr`, notes
// its record in `idsel`, runs `Valid` and gives the focus back to the box.
//
// `IdInpGrid`: a box of up to 9 digits, a button, a drop-down grid (" IdentNr" 70,
// " ArtikelNr" 100, " Eingang" 66) and a hidden 13-digit EAN box.
// - Enter in the box takes the trimmed text as `identnr` (when not empty) and keeps the result
//   of `Valid` in `validretval`; the box's own validation returns it (the focus stays on a
//   refused value) and resets it to true.
// - "$" typed into the empty box opens the EAN box instead; Enter there takes the trimmed EAN
//   into `eancode` and runs `Valid`; leaving the EAN box hides it.
// - F4, Alt+Down or the button open or close the grid, which moves to the stock entry of the
//   typed identifier. In the grid Enter closes it and takes the row's identifier; a double
//   click does the same and runs `Valid`; a single click does so only with `singleclick`; Esc
//   closes it without taking anything; digits and letters (codes 48–57, 65–122) search: a key
//   within 1 second of the previous one extends `csearchstring`, a later one starts it anew,
//   and the grid moves to the first row whose identifier begins with it (without regard to
//   case), staying put when there is none. `touttime` is the time of the last search key.
// - `Enable` and `Disable` switch the box, the button and their tab stops; `Disable` closes an
//   open grid. GUI thread only.
#pragma once

#include <chrono>
#include <optional>

#include "runner/forms/drop_down_input.h"

namespace portiva {

class cIdInpBox : public DropDownInput {
    Q_OBJECT

  public:
    explicit cIdInpBox(FormContext& context, QWidget* parent = nullptr);
    std::string identnr;
    std::uint32_t idsel = 0;  // record of the row chosen from the list, 0 for none

  protected:
    bool boxKey(QKeyEvent* event) override;
    bool listKey(QKeyEvent* event) override;
    void listClicked(const QModelIndex& index) override;
    void focusLeft() override;

  private:
    void choose();
};

class IdInpGrid : public DropDownInput {
    Q_OBJECT
    Q_PROPERTY(bool singleclick MEMBER singleclick)
    Q_PROPERTY(bool look3d MEMBER look3d)
    Q_PROPERTY(bool gridabove MEMBER gridabove)

  public:
    static constexpr std::chrono::milliseconds kSearchInterval{1000};

    explicit IdInpGrid(FormContext& context, QWidget* parent = nullptr);

    std::string identnr, eancode;
    bool singleclick = false;
    bool look3d = false;
    bool validretval = true;
    const QString& csearchstring() const { return search_.text(); }
    std::optional<std::chrono::steady_clock::time_point> touttime() const { return search_.last(); }
    QLineEdit* eanBox() const { return ean_; }

    void Enable();
    void Disable();
    void toggleList() override;

  protected:
    bool boxKey(QKeyEvent* event) override;
    bool listKey(QKeyEvent* event) override;
    void listClicked(const QModelIndex& index) override;
    void listDoubleClicked(const QModelIndex& index) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void take();
    // Moves the grid to the first row whose identifier begins with the text.
    void search(const QString& text);
    PrefixSearch search_{kSearchInterval};
    QLineEdit* ean_;
};

}  // namespace portiva
