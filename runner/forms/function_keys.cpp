/*
 * Both BaseKey constructors end in the one taking an ErrorRoute, which connects the click to
 * run(). The derived buttons then override name, picture or size in their own constructors. The
 * route chosen at construction stays fixed and decides where an action's error goes.
 */
#include "runner/forms/function_keys.h"

#include "runner/forms/form_pictures.h"

namespace portiva {

BaseKey::BaseKey(FormContext& context, QWidget* parent)
    : BaseKey(context, parent, ErrorRoute::Global) {}

BaseKey::BaseKey(FormContext& context, QWidget* parent, ErrorRoute route)
    : QPushButton(parent), context_(&context), route_(route) {
    setObjectName(QStringLiteral("BaseKey"));
    resize(80, 35);
    QFont f = font();
    f.setPointSize(11);
    setFont(f);
    setIconSize(QSize(24, 24));
    connect(this, &QPushButton::clicked, this, &BaseKey::run);
}

void BaseKey::setPicture(const QString& file, const QString& label) {
    setIcon(QIcon(keyPicture(context_, file, label, 32)));
}

void BaseKey::run() {
    // A button without an action ignores the click.
    if (!action_) return;
    // The name is read at click time, so a renamed button reports its current name: "cKeyFx5"
    // gives "CKEYFX5.CLICK".
    runGuarded(context_, route_, this, objectName().toUpper().toStdString() + ".CLICK", action_);
}

QString functionKeyPicture(int key) {
    return key == 0 ? QStringLiteral("esc.ico") : QStringLiteral("f%1.ico").arg(key);
}

QString functionKeyLabel(int key) {
    return key == 0 ? QStringLiteral("ESC") : QStringLiteral("F%1").arg(key);
}

FunctionKey::FunctionKey(int key, FormContext& context, QWidget* parent)
    : BaseKey(context, parent), key_(key) {
    // Replaces the name "BaseKey" set by the base constructor.
    setObjectName(key == 0 ? QStringLiteral("cKeyEsc") : QStringLiteral("cKeyFx%1").arg(key));
    setPicture(functionKeyPicture(key), functionKeyLabel(key));
}

PosMenuBut::PosMenuBut(FormContext& context, QWidget* parent)
    : BaseKey(context, parent, ErrorRoute::MenuMessage) {
    setObjectName(QStringLiteral("PosMenuBut"));
    resize(170, 35);
    setText(QString());
}

}  // namespace portiva
