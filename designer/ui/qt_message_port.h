// The message port shown as modal message boxes, for the designer program.
//
// Each message is a `QMessageBox` with the icon and buttons asked for, captioned as the
// platform's message dialogs are ("Fehler", "Warnung", "Information", "Bestätigen"), and
// parented to the window given at construction (or none). GUI thread only.
#pragma once

#include <QPointer>
#include <QWidget>

#include "designer/model/message_port.h"

namespace plenvo {

class QtMessagePort : public MessagePort {
  public:
    explicit QtMessagePort(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    Button show(Icon icon, const QString& text, int buttons) override;

  private:
    QPointer<QWidget> parent_;
};

}  // namespace plenvo
