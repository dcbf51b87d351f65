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

// The keys by their names: `cKeyEsc` is key 0.
class cKeyEsc : public FunctionKey {
    Q_OBJECT
  public:
    explicit cKeyEsc(FormContext& context, QWidget* parent = nullptr)
        : FunctionKey(0, context, parent) {}
};

class cKeyFx1 : public FunctionKey {
    Q_OBJECT
  public:
    explicit cKeyFx1(FormContext& context, QWidget* parent = nullptr)
        : FunctionKey(1, context, parent) {}
};

class cKeyFx2 : public FunctionKey {
    Q_OBJECT
  public:
    explicit cKeyFx2(FormContext& context, QWidget* parent = nullptr)
        : FunctionKey(2, context, parent) {}
};

class cKeyFx3 : public FunctionKey {
    Q_OBJECT
  public:
    explicit cKeyFx3(FormContext& context, QWidget* parent = nullptr)
        : FunctionKey(3, context, parent) {}
};

class cKeyFx4 : public FunctionKey {
    Q_OBJECT
  public:
    explicit cKeyFx4(FormContext& context, QWidget* parent = nullptr)
        : FunctionKey(4, context, parent) {}
};

class cKeyFx5 : public FunctionKey {
    Q_OBJECT
  public:
    explicit cKeyFx5(FormContext& context, QWidget* parent = nullptr)
        : FunctionKey(5, context, parent) {}
};

class cKeyFx6 : public FunctionKey {
    Q_OBJECT
  public:
    explicit cKeyFx6(FormContext& context, QWidget* parent = nullptr)
        : FunctionKey(6, context, parent) {}
};

class cKeyFx7 : public FunctionKey {
    Q_OBJECT
  public:
    explicit cKeyFx7(FormContext& context, QWidget* parent = nullptr)
        : FunctionKey(7, context, parent) {}
};

class cKeyFx8 : public FunctionKey {
    Q_OBJECT
  public:
    explicit cKeyFx8(FormContext& context, QWidget* parent = nullptr)
        : FunctionKey(8, context, parent) {}
};

class cKeyFx9 : public FunctionKey {
    Q_OBJECT
  public:
    explicit cKeyFx9(FormContext& context, QWidget* parent = nullptr)
        : FunctionKey(9, context, parent) {}
};

class cKeyFx10 : public FunctionKey {
    Q_OBJECT
  public:
    explicit cKeyFx10(FormContext& context, QWidget* parent = nullptr)
        : FunctionKey(10, context, parent) {}
};

class cKeyFx11 : public FunctionKey {
    Q_OBJECT
  public:
    explicit cKeyFx11(FormContext& context, QWidget* parent = nullptr)
        : FunctionKey(11, context, parent) {}
};

class cKeyFx12 : public FunctionKey {
    Q_OBJECT
  public:
    explicit cKeyFx12(FormContext& context, QWidget* parent = nullptr)
        : FunctionKey(12, context, parent) {}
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
