/*
 * Builds forms from .ui files, asking the class registry before Qt's own widgets. `load` calls
 * `createWidget` for each widget, which notes unknown classes for `loadForm` to judge afterwards.
 */
#include "runner/forms/form_loader.h"

#include <QWidget>

#include "runner/forms/bound_control.h"
#include "runner/forms/form_class.h"

namespace portiva {

FormLoader::FormLoader(FormContext& context, QObject* parent)
    : QUiLoader(parent), context_(context) {}

QWidget* FormLoader::createWidget(const QString& className, QWidget* parent, const QString& name) {
    if (const FormClass* c = findFormClass(className.toStdString())) {
        // Static because `FormArgs` holds only a reference to the list.
        static const std::vector<xbase::Value> kNoArguments;
        QWidget* widget = c->create(FormArgs{context_, parent, kNoArguments});
        if (widget) widget->setObjectName(name);
        return widget;
    }
    QWidget* widget = QUiLoader::createWidget(className, parent, name);
    // Noted rather than raised, so the error can name all unknown classes at once.
    if (!widget) unknown_.append(className);
    return widget;
}

QWidget* FormLoader::loadForm(QIODevice& file, QString& error) {
    // Drops names left by an earlier file, which would refuse this one.
    unknown_.clear();
    QWidget* form = load(&file);
    if (!form) {
        error = errorString();
        return nullptr;
    }
    if (!unknown_.isEmpty()) {
        // Deletes the child widgets too.
        delete form;
        error = QStringLiteral("Unbekannte Klasse %1").arg(unknown_.join(QStringLiteral(", ")));
        return nullptr;
    }
    if (!checkBindings(*form, context_)) {
        delete form;
        error = QStringLiteral("Gebundenes Feld nicht gefunden");
        return nullptr;
    }
    return form;
}

}  // namespace portiva
