// The base forms of the modules: `modalform`, `baseform` (cash-point and merchandise sets),
// `workform` (cash-point set) and `WorkForm2`.
//
// Every form tells the application object when it goes (`closeform` → `StopForm`), after
// `closedata` has closed what the form opened; a form that the application object did not
// start just closes. `baseform` hands errors in its methods (`guarded`) to `OnError` of the
// application object. `workform` sees every key of its controls first (`previewKey`) and keeps
// a frame of border 3 over the whole form (`adjust`). A form borrows the form context; GUI
// thread only.
#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>

class QFrame;
class QPushButton;

namespace portiva {

struct FormContext;

// What all base forms share: the way out through the application object.
class FormClosing {
  public:
    explicit FormClosing(QWidget& form, const FormContext* context)
        : form_(form), context_(context) {}
    // Releases the form through the application object's `StopForm`, or closes it when the
    // application object does not hold it.
    void closeform();
    // On the form's close event: `closedata` of the form, then `closeform`.
    void unload(const std::function<void()>& closedata);
    const FormContext* context() const { return context_; }

  private:
    QWidget& form_;
    const FormContext* context_;
    bool closing_ = false;
};

class modalform : public QDialog {
    Q_OBJECT

  public:
    explicit modalform(FormContext& context, QWidget* parent = nullptr);
    void closeform() { closing_.closeform(); }

    void done(int result) override;

  protected:
    virtual void closedata() {}
    void showEvent(QShowEvent* event) override;
    const FormContext* context() const { return closing_.context(); }

  private:
    FormClosing closing_;
};

class baseform : public QWidget {
    Q_OBJECT
    // "pos": the cash-point set (794 x 544 … 796 x 550); "merch": the merchandise set
    // (794 x 534 … 1024 x 800).
    Q_PROPERTY(QString formset READ formset WRITE setFormset)

  public:
    explicit baseform(FormContext& context, QWidget* parent = nullptr);
    QString formset() const { return formset_; }
    void setFormset(const QString& set);
    void closeform() { closing_.closeform(); }
    // Runs a method of the form; an error goes to `OnError` of the application object.
    bool guarded(const std::string& method, const std::function<void()>& action);

  protected:
    virtual void closedata() {}
    void closeEvent(QCloseEvent* event) override;
    const FormContext* context() const { return closing_.context(); }

  private:
    FormClosing closing_;
    QString formset_;
};

class workform : public QWidget {
    Q_OBJECT

  public:
    explicit workform(FormContext& context, QWidget* parent = nullptr);
    ~workform() override;
    void closeform() { closing_.closeform(); }
    // Sizes the frame to the form; with `centre`, places the form in the main window `main`
    // (half the free space from its top less 30 and from its left less 8 pixels).
    void adjust(const QWidget* main = nullptr, bool centre = false);
    QFrame* frame() const { return frame_; }

  protected:
    // A key for a control of this form, before the control sees it; true consumes it.
    virtual bool previewKey(QKeyEvent*) { return false; }
    virtual void closedata() {}
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    const FormContext* context() const { return closing_.context(); }

  private:
    FormClosing closing_;
    QFrame* frame_;
};

// A work form with "Abort" (Escape, left) and "  OK" (F12, default, right) 50 pixels above its
// bottom edge; both close it, `accepted` tells which.
class WorkForm2 : public workform {
    Q_OBJECT

  public:
    explicit WorkForm2(FormContext& context, QWidget* parent = nullptr);
    bool accepted() const { return accepted_; }
    QPushButton* abortButton() const { return abort_; }
    QPushButton* okButton() const { return ok_; }

  protected:
    bool previewKey(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void finish(bool ok);
    QPushButton* abort_;
    QPushButton* ok_;
    bool accepted_ = false;
};

}  // namespace portiva
