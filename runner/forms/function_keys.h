// The function-key buttons of the cash-point screens.
//
// `BaseKey` is a command button of 80 x 35 pixels in 11-point type with its picture left of
// the caption; `cKeyEsc` and `cKeyFx1` … `cKeyFx12` are `BaseKey`s with the pictures
// "esc.ico" and "f1.ico" … "f12.ico". `PosMenuBut` is a `BaseKey` of 170 x 35 without caption
// for the function-key menu; any error in its action shows the menu's fixed message instead
// of reaching a handler. A button's action is set with `setAction` and runs guarded when it is
// clicked. GUI thread only.
#pragma once

#include <QPushButton>
#include <functional>

#include "runner/forms/control_errors.h"

namespace portiva {

struct FormContext;

class BaseKey : public QPushButton {
    Q_OBJECT

  public:
    explicit BaseKey(FormContext& context, QWidget* parent = nullptr);

    void setAction(std::function<void()> action) { action_ = std::move(action); }
    // The picture by its file name; `label` is what a drawn stand-in shows.
    void setPicture(const QString& file, const QString& label);

  protected:
    BaseKey(FormContext& context, QWidget* parent, ErrorRoute route);
    const FormContext* context() const { return context_; }

  private:
    void run();

    const FormContext* context_;
    ErrorRoute route_;
    std::function<void()> action_;
};

// `cKeyEsc` for key 0, `cKeyFx1` … `cKeyFx12` for keys 1 … 12.
class FunctionKey : public BaseKey {
    Q_OBJECT

  public:
    FunctionKey(int key, FormContext& context, QWidget* parent = nullptr);
    int key() const { return key_; }

  private:
    int key_;
};

class PosMenuBut : public BaseKey {
    Q_OBJECT

  public:
    explicit PosMenuBut(FormContext& context, QWidget* parent = nullptr);
};

// "esc.ico", "f1.ico" … "f12.ico", and the label of the drawn stand-in ("ESC", "F1" …).
QString functionKeyPicture(int key);
QString functionKeyLabel(int key);

}  // namespace portiva
