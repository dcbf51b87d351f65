// `ingrid`: the cell box of a grid column with incremental search.
//
// A box belongs to one column of a `basegrid` (`attach`, or in a form file the property
// `gridcolumn` with the grid `datagrid` of the same parent); the grid hands it the keys typed in
// that column and tells it when the column gets and loses the focus. While `lingridactive`:
//
// - a character key (codes 48 to 126, blank, "-", "/", Ä Ö Ü ß ä ö ü) starts the search text
//   anew when more than the incremental-search interval (2 seconds) passed since the last key,
//   else extends it, in upper case, and searches;
// - back space clears the text and sounds the bell when it is empty or the interval passed,
//   else takes off its last character and searches;
// - Delete, Tab, Shift+Tab, Right and Left are swallowed; Enter calls the grid's `columnenter`
//   with the column; any other key restores the header's caption (with `lsearchpreview`) and
//   does what the grid does with it.
//
// The search: with `clocateexpression`, the first record from the top whose expression value
// begins with the text; otherwise a seek of the text in the tag `cseektag` (or the current
// order), where a key that begins with the text counts. Found another record: seek mode; found
// none: the record before the key again. With `lsearchpreview` the column's header shows the
// text. Getting the focus leaves seek mode, or else keeps the header's caption and, without a
// locate expression, orders the table by `cordertag` when set; losing it outside seek mode gives
// the caption back. Times come from the form context's clock.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <chrono>
#include <optional>
#include <string>

namespace portiva {

struct FormContext;
class basegrid;

class ingrid : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(bool lingridactive MEMBER lingridactive)
    Q_PROPERTY(QString cordertag READ orderTag WRITE setOrderTag)
    Q_PROPERTY(bool lsearchpreview MEMBER lsearchpreview)
    Q_PROPERTY(QString cseektag READ seekTag WRITE setSeekTag)
    Q_PROPERTY(QString clocateexpression READ locateExpression WRITE setLocateExpression)
    Q_PROPERTY(int gridcolumn MEMBER gridcolumn_)

  public:
    static constexpr std::chrono::milliseconds kInterval{2000};

    explicit ingrid(FormContext& context, QWidget* parent = nullptr);

    bool lingridactive = true;
    std::string cordertag;
    bool lsearchpreview = false;
    std::string cseektag;
    std::string clocateexpression;

    // Makes this the box of a grid column (from 1); the box itself is then hidden.
    void attach(basegrid* grid, int column);
    basegrid* grid() const { return grid_; }
    int column() const { return column_; }
    // The column a form file names (property `gridcolumn`), 0 when none.
    int gridColumn() const { return gridcolumn_; }

    // A key typed in the column; true when the box consumed it.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers, const QString& text);
    void gotFocus();
    void lostFocus();
    void doubleClicked();

    const std::string& searchText() const { return search_; }
    bool seekMode() const { return seekMode_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    QString orderTag() const;
    void setOrderTag(const QString& tag);
    QString seekTag() const;
    void setSeekTag(const QString& tag);
    QString locateExpression() const;
    void setLocateExpression(const QString& expression);

    void search();
    bool locate();
    void showHeader(const QString& caption);
    void restoreHeader();
    // The grid's `columnenter` for this column; an error in the form's hook goes to the global
    // handler.
    void enterColumn();

    FormContext& context_;
    QPointer<basegrid> grid_;
    int column_ = 0;
    int gridcolumn_ = 0;
    QString heldCaption_;
    std::uint32_t heldRecord_ = 0;
    std::string search_;
    std::optional<std::chrono::steady_clock::time_point> lastKey_;
    bool seekMode_ = false;
};

}  // namespace portiva
