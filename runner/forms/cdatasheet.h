// `cDataSheet`: a data page, hidden and disabled at first. `Enable` shows and enables it and
// every control on it (its direct children; the parts inside a control, such as a closed
// drop-down list, and the column boxes of a grid stay hidden), `Disable` does the reverse; `Update`
// does nothing here, for the pages that derive from it.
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
