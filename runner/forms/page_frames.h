// `PageFrm1` … `PageFrm9`: page frames of 1 to 9 pages that fill their pages themselves.
//
// The pages are "Page1" … "PageN"; a form file brings its own, otherwise the frame makes them
// when it is first shown or a page is asked for. When the frame is first shown, each page
// with a text property `cwin` gets an object `oWin` of the class named there (any class of
// the registry), as wide as the frame less 4 pixels and as high as it less 30, borderless and
// visible. A class that is unknown or fails to build leaves its page empty. GUI thread only.
#pragma once

#include <QTabWidget>

namespace portiva {

struct FormContext;

class PageFrame : public QTabWidget {
    Q_OBJECT

  public:
    PageFrame(int pages, FormContext& context, QWidget* parent = nullptr);
    int pageCount() const { return pages_; }
    // Page 1 … N, made when missing.
    QWidget* page(int number);
    // Puts the `cwin` objects on the pages (once).
    void fillPages();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void ensurePages();

    FormContext& context_;
    int pages_;
    bool filled_ = false;
};

// The frames by their names.
class PageFrm1 : public PageFrame {
    Q_OBJECT
  public:
    explicit PageFrm1(FormContext& context, QWidget* parent = nullptr)
        : PageFrame(1, context, parent) {}
};

class PageFrm2 : public PageFrame {
    Q_OBJECT
  public:
    explicit PageFrm2(FormContext& context, QWidget* parent = nullptr)
        : PageFrame(2, context, parent) {}
};

class PageFrm3 : public PageFrame {
    Q_OBJECT
  public:
    explicit PageFrm3(FormContext& context, QWidget* parent = nullptr)
        : PageFrame(3, context, parent) {}
};

class PageFrm4 : public PageFrame {
    Q_OBJECT
  public:
    explicit PageFrm4(FormContext& context, QWidget* parent = nullptr)
        : PageFrame(4, context, parent) {}
};

class PageFrm5 : public PageFrame {
    Q_OBJECT
  public:
    explicit PageFrm5(FormContext& context, QWidget* parent = nullptr)
        : PageFrame(5, context, parent) {}
};

class PageFrm6 : public PageFrame {
    Q_OBJECT
  public:
    explicit PageFrm6(FormContext& context, QWidget* parent = nullptr)
        : PageFrame(6, context, parent) {}
};

class PageFrm7 : public PageFrame {
    Q_OBJECT
  public:
    explicit PageFrm7(FormContext& context, QWidget* parent = nullptr)
        : PageFrame(7, context, parent) {}
};

class PageFrm8 : public PageFrame {
    Q_OBJECT
  public:
    explicit PageFrm8(FormContext& context, QWidget* parent = nullptr)
        : PageFrame(8, context, parent) {}
};

class PageFrm9 : public PageFrame {
    Q_OBJECT
  public:
    explicit PageFrm9(FormContext& context, QWidget* parent = nullptr)
        : PageFrame(9, context, parent) {}
};

}  // namespace portiva
