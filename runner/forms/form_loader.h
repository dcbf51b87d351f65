// Form files (.ui of Qt Designer) with the form classes of runner/forms.
//
// `FormLoader` is a QUiLoader that builds every class of the registry (form_class.h) by its
// name, besides Qt's own widgets. `loadForm` refuses a file that is not valid XML or that names
// a class neither Qt nor the registry knows: it returns nullptr with the reason in German, and
// no widget of the file is left over. The loader borrows the form context for the controls it
// builds. GUI thread only.
#pragma once

#include <QString>
#include <QUiLoader>

class QIODevice;

namespace portiva {

struct FormContext;

class FormLoader : public QUiLoader {
  public:
    explicit FormLoader(FormContext& context, QObject* parent = nullptr);

    // The form of the file, hidden, or nullptr with `error` set.
    QWidget* loadForm(QIODevice& file, QString& error);

    QWidget* createWidget(const QString& className, QWidget* parent = nullptr,
                          const QString& name = QString()) override;

  private:
    FormContext& context_;
    QStringList unknown_;
};

}  // namespace portiva
