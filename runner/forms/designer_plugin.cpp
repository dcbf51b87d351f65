/*
 * Wraps the entries of the form class registry in objects that Qt Designer can query and ask for a
 * widget. The plugin makes the wrappers in its constructor and owns them as QObject children. They
 * all hold a reference to its one `FormContext`, which is passed on to each widget they create.
 */
#include "runner/forms/designer_plugin.h"

#include <QIcon>
#include <QWidget>

#include "runner/forms/form_class.h"
#include "runner/forms/form_context.h"

namespace portiva {

namespace {

// One class of the registry as Designer sees it.
class FormClassWidget : public QObject, public QDesignerCustomWidgetInterface {
    Q_OBJECT
    Q_INTERFACES(QDesignerCustomWidgetInterface)

  public:
    FormClassWidget(const FormClass& c, FormContext& context, QObject* parent)
        : QObject(parent), class_(c), context_(context) {}

    // The C++ name, which Designer checks against the widget's class and writes into the file.
    QString name() const override { return QString::fromLatin1(qualifiedFormClassName(class_)); }
    QString group() const override { return QString::fromUtf8(class_.group); }
    QString toolTip() const override { return QString::fromLatin1(class_.name); }
    QString whatsThis() const override { return toolTip(); }
    QString includeFile() const override { return QStringLiteral("runner/forms/form_class.h"); }
    QIcon icon() const override { return {}; }
    bool isContainer() const override { return class_.container; }
    QWidget* createWidget(QWidget* parent) override {
        static const std::vector<xbase::Value> kNoArguments;
        return class_.create(FormArgs{context_, parent, kNoArguments});
    }
    QString domXml() const override {
        QString object = toolTip();
        // The class name must not be empty here. The object name comes from it with a small first
        // letter and without a leading underscore: "Grid" gives "grid" and "_box" gives "box".
        object[0] = object[0].toLower();
        return QStringLiteral("<ui language=\"c++\"><widget class=\"%1\" name=\"%2\"/></ui>")
            .arg(name(), object.startsWith('_') ? object.mid(1) : object);
    }

  private:
    FormClass class_;
    FormContext& context_;
};

}  // namespace

FormClassesPlugin::FormClassesPlugin(QObject* parent)
    : QObject(parent), context_(std::make_unique<FormContext>()) {
    for (const FormClass& c : formClasses())
        widgets_.append(new FormClassWidget(c, *context_, this));
}

// Defined here because the header only declares `FormContext`. The context goes before the QObject
// base deletes the wrappers, so a wrapper's destructor must not use it.
FormClassesPlugin::~FormClassesPlugin() = default;

QList<QDesignerCustomWidgetInterface*> FormClassesPlugin::customWidgets() const {
    return widgets_;
}

}  // namespace portiva

#include "designer_plugin.moc"
