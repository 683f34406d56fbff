#pragma once
// Expressions of report texts.
//
// A text holds literal characters and expressions in square brackets:
// "Katılım [COUNT(MasterData1,2)] Öğrenci". An expression knows
//   numbers (1, 2.5), strings in single quotes ('it''s'), fields
//   <Dataset."Field"> or Dataset."Field" (names matched without regard to
//   case), report variables and the names Line (row number within the
//   current group), Line# (running row number), Page and Page# (page number),
//   TotalPages# (page count; asking for it makes the report run twice);
//   + - * / div mod, = <> < > <= >=, and or not, parentheses; + joins strings;
//   SUM(expr[,band[,flags]]), AVG, MIN, MAX and COUNT(band[,flags]) over the
//   rows a data band prints (band: its name, or 0 for the nearest data band;
//   flags 2: keep a running total instead of starting afresh after printing);
//   the functions Uppercase, Lowercase, Copy(s,index,count), Length, Trim,
//   Pos(sub,s), FormatFloat(format,value), FormatDateTime(format,value),
//   IntToStr, FloatToStr, StrToFloat, StrToInt, Round, Trunc, Abs,
//   IIF(condition,a,b), Date, Now;
//   PageValue(expr,other): in a page header, expr when every data row on the
//   page gives the same value, `other` when they differ (the header is then
//   printed once the page's rows are known).
// Function names are matched without regard to case.
//
// Number formats ("0.00", "#,##0.00", "0.000", "%2.2f", "%2.2n") print a
// point as decimal separator, a comma between thousands, and round a half away
// from zero.

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace report {

struct ExpressionNode;
class ExpressionContext;

// The running value of one SUM/AVG/MIN/MAX/COUNT call in a template.
struct Aggregate {
    enum Function { Sum, Avg, Min, Max, Count };
    Function function = Sum;
    QString band;                             // empty: the nearest data band
    bool running = false;                     // flags 2
    std::shared_ptr<ExpressionNode> argument; // null for COUNT

    double sum = 0, min = 0, max = 0;
    long long count = 0;

    void reset();
    void add(const QVariant& value);
    // Adds the current row: the argument's value, or one row for COUNT.
    bool feed(ExpressionContext& context, QString* error);
    QVariant result() const;
};

// What an expression can ask of the report being prepared. Errors are
// reported by returning false with a message.
class ExpressionContext {
public:
    virtual ~ExpressionContext();
    virtual bool field(const QString& dataset, const QString& field, QVariant* value, QString* error) = 0;
    virtual bool name(const QString& identifier, QVariant* value) = 0;
    // Calls atRow with each data row of the page being printed current, for
    // PageValue; without a page, once with the current row.
    virtual bool forEachPageRow(const std::function<bool()>& atRow, QString* error);
};

class Expression {
public:
    Expression() = default;
    // Parses `text`; on a syntax error returns false with a Turkish message.
    bool parse(const QString& text, QString* error);
    bool isEmpty() const { return !m_root; }
    bool evaluate(ExpressionContext& context, QVariant* value, QString* error) const;

    // The aggregate calls in this expression, for the engine to feed.
    QList<std::shared_ptr<Aggregate>> aggregates() const { return m_aggregates; }
    // The fields it reads, as (dataset, field) pairs, for checking up front.
    QList<QPair<QString, QString>> fields() const { return m_fields; }

private:
    std::shared_ptr<ExpressionNode> m_root;
    QList<std::shared_ptr<Aggregate>> m_aggregates;
    QList<QPair<QString, QString>> m_fields;
};

// A text with bracketed expressions.
class TextTemplate {
public:
    bool parse(const QString& text, QString* error);
    bool hasExpressions() const;
    // Evaluates and joins the parts; numbers take `displayFormat` when given.
    bool evaluate(ExpressionContext& context, const QString& displayFormat, bool hideZeros, QString* out,
                  QString* error) const;
    QList<std::shared_ptr<Aggregate>> aggregates() const;
    QList<QPair<QString, QString>> fields() const;

private:
    struct Part {
        QString literal;
        Expression expression;
    };
    QList<Part> m_parts;
};

// Value to text as a report prints it.
QString displayText(const QVariant& value, const QString& displayFormat = {}, bool hideZeros = false);
// Number to text by a format such as "0.00" or "%2.2f".
QString formatNumber(const QString& format, double value);
bool isNumber(const QVariant& value);
double toNumber(const QVariant& value);

} // namespace report
