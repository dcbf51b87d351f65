// `GridPopup`: a drop-down picker of a read-only text box, a small arrow button and a
// one-column list over a field of a work area (`setListSource`, or the properties `listsource`
// and `listfield` in a form file).
//
// Alt+Down in the text box, or the arrow button, opens the list: it shows, the control comes to
// the front and the list gets the focus; when a search was made before, an Enter is sent to
// the list as a key press. Moving in the list copies the entry into the text box; a click or
// Enter on an entry closes the list (focus back to the text box, list hidden, control sent to
// the back). Keys "1" … "9" and codes 65 … 122 in the list search: within 1 second of the
// previous search key the key extends the search text, otherwise it starts it anew; the first
// record whose field begins with the text (without regard to case) becomes current, none found
// leaves the record. "0" and every other key do nothing of this. While the control has the
// focus the bell is off; when the focus leaves it, the bell is on again and the list closes.
// Created with a list source, the control widens itself (and its list) to the field's length
// times the average character width of the list's bold font plus 12 pixels, when narrower.
// From a form file, the form checks the list source when it is created and the control binds
// it when first shown.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <chrono>
#include <optional>
#include <string>

#include "runner/forms/basegrid.h"
#include "runner/forms/bound_control.h"

namespace portiva {

struct FormContext;

class GridPopup : public QWidget, public BoundControl {
    Q_OBJECT
    Q_PROPERTY(QString listsource READ listSource WRITE setListSourceAlias)
    Q_PROPERTY(QString listfield READ listField WRITE setListField)

  public:
    static constexpr std::chrono::milliseconds kSearchInterval{1000};

    GridPopup(FormContext& context, QWidget* parent = nullptr);
    ~GridPopup() override;

    // The list over `field` of the area `alias`; false when it cannot be shown (the error went
    // to the handler).
    bool setListSource(const std::string& alias, const std::string& field);

    QLineEdit* textBox() const { return text_; }
    basegrid* list() const { return list_; }
    QToolButton* arrow() const { return arrow_; }
    bool listOpen() const { return list_->isVisible(); }
    void openList();
    void closeList();

    const std::string& searchText() const { return search_; }

    // The list source of the form file's properties: its alias must be open and have the field.
    std::optional<xbase::Error> bindingError() const override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    QString listSource() const;
    void setListSourceAlias(const QString& alias);
    QString listField() const;
    void setListField(const QString& field);

    bool listKey(QKeyEvent* event);
    void search();
    void copyEntry();
    void focusMoved(QWidget* now);
    void layOut();

    FormContext& context_;
    QLineEdit* text_;
    QToolButton* arrow_;
    basegrid* list_;
    std::string alias_, field_;
    std::string search_;
    std::optional<std::chrono::steady_clock::time_point> lastSearch_;
    bool inside_ = false;
    int closedHeight_ = 0;
};

}  // namespace portiva
