// `BigChecker` and `Big2Checker`: graphical check boxes of 28 x 28 pixels that show the
// picture "Checked.BMP", respectively "STOP.BMP", while checked and nothing otherwise.
// GUI thread only.
#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace portiva {

struct FormContext;

class BigChecker : public QAbstractButton {
    Q_OBJECT

  public:
    explicit BigChecker(FormContext& context, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {28, 28}; }

  protected:
    BigChecker(FormContext& context, QWidget* parent, const QString& picture, bool stop);
    void paintEvent(QPaintEvent* event) override;

  private:
    QPixmap picture_;
};

class Big2Checker : public BigChecker {
    Q_OBJECT

  public:
    explicit Big2Checker(FormContext& context, QWidget* parent = nullptr);
};

}  // namespace portiva
