// The expression builder of the layout designer ("Ausdruck bearbeiten").
//
// Lists the fields of the current table, the report's variables and the functions an expression
// may call (the registry the engine evaluates with); a double click inserts the entry at the
// cursor (a function as NAME() with the cursor between the brackets). OK parses the text first:
// an expression that does not parse keeps the dialog open, shows the engine's message and puts
// the cursor where the error is. An empty text is accepted only where it means "always"
// (`setAllowEmpty`, for "print when").
#pragma once

#include <QDialog>
#include <QStringList>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;

namespace xbase {
class FunctionRegistry;
class WorkArea;
}  // namespace xbase

namespace portiva::report::designer {

struct ExpressionSources {
    QStringList fields;
    QStringList variables;
    QStringList functions;
};

// The field names of `area` (none when null) and the names `registry` can call.
ExpressionSources expressionSources(xbase::WorkArea* area, const xbase::FunctionRegistry& registry);

// The engine's verdict on `text`: nullopt when it parses, else the message and the 0-based
// character where the error is (-1 when the message names none).
struct ExpressionProblem {
    QString message;
    int position = -1;
};
std::optional<ExpressionProblem> checkExpression(const QString& text);

class ExpressionBuilder : public QDialog {
    Q_OBJECT
  public:
    explicit ExpressionBuilder(const ExpressionSources& sources, QWidget* parent = nullptr);

    void setExpression(const QString& text);
    QString expression() const;
    void setAllowEmpty(bool allow) { allowEmpty_ = allow; }
    QString problemText() const;

    // Runs the builder; the checked text when confirmed.
    static std::optional<QString> edit(const ExpressionSources& sources, const QString& text,
                                       bool allowEmpty, QWidget* parent);

  public slots:
    void accept() override;
    bool check();

  private:
    QListWidget* list(const QString& name, const QStringList& entries);
    void insertEntry(const QString& text, bool function);

    QLineEdit* edit_;
    QLabel* problem_;
    bool allowEmpty_ = false;
};

}  // namespace portiva::report::designer
