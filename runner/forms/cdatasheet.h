// `cDataSheet`: a data page, hidden and disabled at first. `Enable` shows and enables it and
// every control in it, `Disable` does the reverse; `Update` does nothing here, for the pages
// that derive from it.
#pragma once

#include <QFrame>

namespace portiva {

struct FormContext;

class cDataSheet : public QFrame {
    Q_OBJECT

  public:
    cDataSheet(FormContext& context, QWidget* parent = nullptr);

    void Enable();
    void Disable();
    virtual void Update() {}

  protected:
    FormContext& context() const { return context_; }

  private:
    void switchTo(bool on);

    FormContext& context_;
};

}  // namespace portiva
