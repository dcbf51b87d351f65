// `PriceBox`: the entry box of a price.
//
// Up to five digits, a decimal point and two decimals (the mask "99999.99"); "+" and "-" are
// swallowed, so no sign can be typed. F4 calls `F4Pressed`, which does nothing unless the form
// fills it in. With `selectonentry` the whole text is selected when the box gets the focus.
// GUI thread only.
#pragma once

#include <QLineEdit>
#include <functional>

namespace portiva {

struct FormContext;

class PriceBox : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(bool selectonentry MEMBER selectonentry)

  public:
    explicit PriceBox(FormContext& context, QWidget* parent = nullptr);

    bool selectonentry = true;
    std::function<void()> F4Pressed;

    // The amount typed; 0 for an empty box.
    double value() const;
    void setValue(double amount);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

  private:
    const FormContext* context_;
};

}  // namespace portiva
