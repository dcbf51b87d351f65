// The Qt Designer plugin of the form classes (libportivaforms.so in Designer's plugin folder
// "designer"): every class of the registry (form_class.h) in Designer's widget box under its
// group, built as in a running form but without a runner (a form context of null pointers), so
// that a form author lays out grids and boxes that show no data yet. Designer knows a class by
// its C++ name ("portiva::grid05"), checks it against the widget it gets and writes it into the
// form file; the form loader reads both that and the plain name.
#pragma once

#include <QObject>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>
#include <memory>

namespace portiva {

struct FormContext;

class FormClassesPlugin : public QObject, public QDesignerCustomWidgetCollectionInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetCollectionInterface")
    Q_INTERFACES(QDesignerCustomWidgetCollectionInterface)

  public:
    explicit FormClassesPlugin(QObject* parent = nullptr);
    ~FormClassesPlugin() override;

    QList<QDesignerCustomWidgetInterface*> customWidgets() const override;

  private:
    std::unique_ptr<FormContext> context_;
    QList<QDesignerCustomWidgetInterface*> widgets_;
};

}  // namespace portiva
