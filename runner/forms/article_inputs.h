// The article number inputs: `cArtInpBox` (a box with a list of the table named in `calias`)
// and `ArtInpGrid` (a box with a drop-down grid of `artikel`).
//
// Both accept an article number when the current record of their table already has this
// number, supplier and product group, or when the number (padded to 18) is found in the index
// `ARTIKELNR`, whose supplier and group it then takes; otherwise "Artikelnummer <number> nicht
// gefunden" goes to the status window without waiting and the focus stays in the box. The
// check runs on Enter and when the focus leaves the control; an empty box is valid.
//
// `cArtInpBox`: the list shows article number, supplier, product group and description (150,
// 38, 38, 215 pixels); F4 or Alt+Down moves to it and opens it; choosing a row copies number,
// supplier and group, notes its record in `artsel`, runs `Valid` and gives the focus back.
// `ArtInpGrid`: the grid shows " ArtikelNr" 120, " Lie" 40, " War" 40, " Bezeichnung" 146; a
// click on one of the first three columns or Enter takes the row and runs `Valid`, Esc leaves
// the grid, digits and letters search the first column as the identifier grid does. While the
// control has the focus the warning bell is off. GUI thread only.
#pragma once

#include "runner/forms/drop_down_input.h"

namespace portiva {

// What the article inputs share: the values and the check.
class ArticleInput : public DropDownInput {
    Q_OBJECT

  public:
    std::string artikelnr, lieferant, warengr;
    std::uint32_t artsel = 0;
    // The check described above for the box's text; true when accepted.
    bool checkNumber();

  protected:
    ArticleInput(FormContext& context, QWidget* parent, Shape shape);
    // The columns of the article lists over a table, with their widths.
    static Shape articleList(const char* table, std::vector<int> widths);
    void takeRow();
    bool boxKey(QKeyEvent* event) override;
    void focusLeft() override;
};

class cArtInpBox : public ArticleInput {
    Q_OBJECT
    Q_PROPERTY(QString calias READ calias WRITE setCalias)

  public:
    explicit cArtInpBox(FormContext& context, QWidget* parent = nullptr);
    QString calias() const;
    void setCalias(const QString& alias);

  protected:
    bool listKey(QKeyEvent* event) override;
    void listClicked(const QModelIndex& index) override;
};

class ArtInpGrid : public ArticleInput {
    Q_OBJECT

  public:
    static constexpr std::chrono::milliseconds kSearchInterval{1000};
    explicit ArtInpGrid(FormContext& context, QWidget* parent = nullptr);
    const QString& csearchstring() const { return search_.text(); }
    std::optional<std::chrono::steady_clock::time_point> touttime() const { return search_.last(); }

  protected:
    bool listKey(QKeyEvent* event) override;
    void listClicked(const QModelIndex& index) override;
    void focusLeft() override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    PrefixSearch search_{kSearchInterval};
};

}  // namespace portiva
