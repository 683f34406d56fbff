/*
 * Parses and evaluates the small expression language used in report texts and aggregates. A Lexer
 * turns text into tokens, a recursive-descent Parser builds a tree of ExpressionNode values and
 * records every field reference and aggregate it meets, and an Evaluator walks that tree, asking
 * an ExpressionContext for field values, names and page rows. Errors at any stage are thrown as
 * Failure and turned into a false return with a message at the public entry points. TextTemplate
 * splits text into literal parts and bracketed expressions and joins their display text using the
 * number formatting defined here. Aggregate nodes only read what feed() has accumulated, so
 * feeding must come before evaluation.
 */
#include "platform/report/report_expression.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <cmath>
#include <functional>

namespace report {

namespace {
// Error messages are looked up under the "report" translation context.
QString tr(const char* text) { return QCoreApplication::translate("report", text); }

// Carries an error message out of the lexer, parser and evaluator; feed, parse and evaluate catch
// it and hand the message back through their error pointer.
struct Failure {
    QString message;
};
} // namespace

// Constant uses value; Field keeps the dataset in a and the field in b; Name keeps the name in a;
// Unary and Binary keep the operator in a and operands in args; Call keeps the lower-case function
// name in a; AggregateCall shares its Aggregate with the parser's list, so feeding that object
// changes what the node evaluates to.
struct ExpressionNode {
    enum Kind { Constant, Field, Name, Unary, Binary, Call, AggregateCall };
    Kind kind = Constant;
    QVariant value;
    QString a, b; // dataset and field, name, operator or function
    QList<std::shared_ptr<ExpressionNode>> args;
    std::shared_ptr<Aggregate> aggregate;
};

ExpressionContext::~ExpressionContext() = default;

// With no page rows to walk, the callback runs once for the current row and the error pointer is
// left untouched.
bool ExpressionContext::forEachPageRow(const std::function<bool()>& atRow, QString*) { return atRow(); }

// ---------------------------------------------------------------- values

bool isNumber(const QVariant& v) {
    // Only integer and floating-point types count; Bool, text and dates are not numbers here, so
    // callers handle them on their own.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

namespace {
// Converts a value to a double and says whether it was numeric. Bool gives 1 or 0 and a null or
// invalid value gives 0, both counting as numeric; text is trimmed and parsed, so ' 42 ' gives 42,
// and '12,5' fails the first parse and succeeds as 12.5 once the comma is replaced.
bool numericText(const QVariant& v, double* out) {
    if (isNumber(v)) {
        *out = v.toDouble();
        return true;
    }
    if (v.typeId() == QMetaType::Bool) {
        *out = v.toBool() ? 1 : 0;
        return true;
    }
    if (!v.isValid() || v.isNull()) {
        *out = 0;
        return true;
    }
    bool ok = false;
    const QString s = v.toString().trimmed();
    *out = s.toDouble(&ok);
    if (!ok && s.contains(QLatin1Char(','))) // a comma typed as decimal separator
        *out = QString(s).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok;
}
} // namespace

// Text that does not read as a number becomes 0 instead of an error; Evaluator::number is the
// strict variant.
double toNumber(const QVariant& v) {
    double d = 0;
    return numericText(v, &d) ? d : 0;
}

// Rounds half away from zero at `decimals` places; the small nudge keeps
// values such as 2.675, stored as 2.67499.., on the side a person expects.
static double roundAway(double value, int decimals) {
    const long double scale = std::pow(10.0L, decimals);
    long double scaled = static_cast<long double>(value) * scale;
    // The nudge is in scaled units, so only values within a billionth of a half step move:
    // 267.4999999... becomes 267.5000000... and rounds to 268, giving 2.68.
    scaled += scaled >= 0 ? 1e-9L : -1e-9L;
    return static_cast<double>(std::round(scaled) / scale);
}

// Inserts a comma before every group of three digits counted from the right: for '1234567' (n = 7)
// commas go before index 1 and index 4, giving '1,234,567'. Expects digits only, with no sign or
// decimals.
static QString groupThousands(const QString& digits) {
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

// Prints the absolute rounded value with maxDecimals places, drops trailing zeros down to
// minDecimals, pads the integer part with zeros to minInteger digits and optionally groups
// thousands; for 1234.5 with 0, 2, 1 and grouping, '1234.50' becomes '1,234.5'.
static QString numberText(double value, int minDecimals, int maxDecimals, int minInteger, bool thousands) {
    const double rounded = roundAway(value, maxDecimals);
    QString text = QString::number(std::fabs(rounded), 'f', maxDecimals);
    QString intPart = text.section(QLatin1Char('.'), 0, 0);
    QString frac = maxDecimals > 0 ? text.section(QLatin1Char('.'), 1, 1) : QString();
    while (frac.size() > minDecimals && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    // With no required integer digit, a zero integer part is dropped before decimals, so pattern
    // '#.##' shows 0.5 as '.5'.
    if (minInteger == 0 && intPart == QLatin1String("0") && !frac.isEmpty())
        intPart.clear();
    while (intPart.size() < minInteger)
        intPart.prepend(QLatin1Char('0'));
    if (thousands)
        intPart = groupThousands(intPart);
    QString out = intPart;
    if (!frac.isEmpty())
        out += QLatin1Char('.') + frac;
    // The minus sign is written only when a nonzero digit shows, so a negative that prints as all
    // zeros gets no sign.
    const bool negative = rounded < 0 && out.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return negative ? QLatin1Char('-') + out : out;
}

// Two styles: a printf-like '%' form, and a picture pattern with optional text around it. A '%'
// text that does not match the printf form falls through to the picture scan.
QString formatNumber(const QString& format, double value) {
    if (format.startsWith(QLatin1Char('%'))) {
        // Printf-like: %[width][.decimals](f|n|d|g|e)
        static const QRegularExpression re(QStringLiteral("^%(\\d*)(?:\\.(\\d+))?([fndgeFNDGE])$"));
        const auto m = re.match(format);
        if (m.hasMatch()) {
            const QChar kind = m.captured(3).at(0).toLower();
            // Without explicit decimals, 'd' gets 0 and every other kind 2, so '%f' formats
            // 3.14159 as '3.14' and '%.3n' formats 1234.5 as '1,234.500'.
            const int decimals = m.captured(2).isEmpty() ? (kind == QLatin1Char('d') ? 0 : 2) : m.captured(2).toInt();
            if (kind == QLatin1Char('d'))
                return numberText(value, 0, 0, 1, false);
            if (kind == QLatin1Char('g') || kind == QLatin1Char('e'))
                return QString::number(value, kind.toLatin1(), decimals);
            return numberText(value, decimals, decimals, 1, kind == QLatin1Char('n'));
        }
    }
    // Pattern: [prefix] integer part of # 0 , ; optional . and decimals of 0 #; [suffix]
    int start = -1, end = -1;
    // The pattern is the first unbroken run of '#', '0', ',' and '.'; everything before it is kept
    // as prefix and everything after as suffix.
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char(',') || c == QLatin1Char('.')) {
            if (start < 0)
                start = i;
            end = i + 1;
        } else if (start >= 0) {
            break;
        }
    }
    // Text with no pattern character is returned as it stands, ignoring the value.
    if (start < 0)
        return format;
    const QString pattern = format.mid(start, end - start);
    const QString intPattern = pattern.section(QLatin1Char('.'), 0, 0);
    const QString fracPattern = pattern.contains(QLatin1Char('.')) ? pattern.section(QLatin1Char('.'), 1) : QString();
    // Zeros after the point are required decimals and '#' adds optional ones; zeros before it set
    // the least integer digits and any comma there turns on grouping. 'Total: #,##0.00 TL' gives 2
    // decimals, 1 integer digit and grouping, so 1234.5 prints as 'Total: 1,234.50 TL'.
    const int minDecimals = fracPattern.count(QLatin1Char('0'));
    const int maxDecimals = minDecimals + fracPattern.count(QLatin1Char('#'));
    const int minInteger = intPattern.count(QLatin1Char('0'));
    return format.left(start) +
           numberText(value, minDecimals, maxDecimals, minInteger, intPattern.contains(QLatin1Char(','))) +
           format.mid(end);
}

QString displayText(const QVariant& value, const QString& displayFormat, bool hideZeros) {
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    case QMetaType::QByteArray:
        return {};
    default:
        break;
    }
    if (isNumber(value)) {
        const double d = value.toDouble();
        // hideZeros blanks a zero before any format is applied.
        if (hideZeros && d == 0)
            return {};
        if (!displayFormat.isEmpty())
            return formatNumber(displayFormat, d);
        // Without a format, whole numbers below 1e15 print with no decimals (3.0 as '3') and
        // others in the shortest form that reads back the same (0.1 as '0.1').
        if (d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(static_cast<long long>(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    const QString s = value.toString();
    // Text is parsed only when a format or hideZeros asks for it; text that does not parse is
    // shown unchanged.
    if (!displayFormat.isEmpty() || hideZeros) {
        // Numbers that come as text (SQLite columns often do) format alike.
        double d = 0;
        bool ok = false;
        d = s.trimmed().toDouble(&ok);
        if (ok) {
            if (hideZeros && d == 0)
                return {};
            if (!displayFormat.isEmpty())
                return formatNumber(displayFormat, d);
        }
    }
    return s;
}

// ---------------------------------------------------------------- aggregates

void Aggregate::reset() {
    // After a reset with nothing fed, Sum, Min and Max read 0, Avg 0.0 and Count 0.
    sum = min = max = 0;
    count = 0;
}

void Aggregate::add(const QVariant& value) {
    // Count counts every fed row, nulls included; the others skip nulls and pass the rest through
    // toNumber, so non-numeric text counts as 0.
    if (function == Count) {
        ++count;
        return;
    }
    if (!value.isValid() || value.isNull())
        return;
    const double d = toNumber(value);
    // The first value seeds both min and max, so a first value of 5 gives min 5 even though reset
    // left min at 0.
    if (count == 0) {
        min = max = d;
    } else {
        min = std::min(min, d);
        max = std::max(max, d);
    }
    sum += d;
    ++count;
}

QVariant Aggregate::result() const {
    switch (function) {
    case Sum:
        return sum;
    case Avg:
        // An average of no values is 0.0 rather than a division by zero.
        return count ? sum / count : 0.0;
    case Min:
        return min;
    case Max:
        return max;
    case Count:
        return count;
    }
    return {};
}

// ---------------------------------------------------------------- parser

namespace {

// Number carries its value in number; String and Ident carry their text; Field carries the dataset
// in text and the field in text2; Op carries the operator, word operators in lower case. End is
// returned once the input is used up.
struct Token {
    enum Kind { End, Number, String, Field, Ident, Op, LParen, RParen, Comma };
    Kind kind = End;
    QString text, text2;
    double number = 0;
};

class Lexer {
public:
    // Keeps a reference to the text, which must outlive the lexer; Parser passes the reference it
    // holds.
    explicit Lexer(const QString& s) : s(s) {}

    Token next() {
        while (i < s.size() && s[i].isSpace())
            ++i;
        Token t;
        if (i >= s.size())
            return t;
        const QChar c = s[i];
        // A number is a run of digits and dots that starts with a digit, so '.5' is not read as a
        // number.
        if (c.isDigit()) {
            int j = i;
            while (j < s.size() && (s[j].isDigit() || s[j] == QLatin1Char('.')))
                ++j;
            t.kind = Token::Number;
            t.number = s.mid(i, j - i).toDouble();
            i = j;
            return t;
        }
        // Strings are in single quotes and a doubled quote stands for one, so 'it''s' gives it's.
        if (c == QLatin1Char('\'')) {
            QString out;
            ++i;
            for (;;) {
                if (i >= s.size())
                    throw Failure{tr("kapanmamış metin: %1").arg(s)};
                if (s[i] == QLatin1Char('\'')) {
                    if (i + 1 < s.size() && s[i + 1] == QLatin1Char('\'')) {
                        out += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out += s[i++];
            }
            t.kind = Token::String;
            t.text = out;
            return t;
        }
        // A '<' first tries the bracketed field form <Dataset."Field">, spaces allowed around the
        // parts; when that does not match at this offset it is read as a comparison operator
        // below.
        if (c == QLatin1Char('<')) {
            static const QRegularExpression field(QStringLiteral("<\\s*([^<>\"]+?)\\s*\\.\\s*\"([^\"]*)\"\\s*>"));
            const auto m =
                field.match(s, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (m.hasMatch()) {
                t.kind = Token::Field;
                t.text = m.captured(1);
                t.text2 = m.captured(2);
                i = m.capturedEnd();
                return t;
            }
        }
        // Identifiers may end in one '#'. The words and, or, not, div and mod are matched in any
        // case and stored lower case so the parser compares one spelling.
        if (c.isLetter() || c == QLatin1Char('_')) {
            int j = i;
            while (j < s.size() && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_')))
                ++j;
            if (j < s.size() && s[j] == QLatin1Char('#'))
                ++j;
            t.kind = Token::Ident;
            t.text = s.mid(i, j - i);
            i = j;
            // Dataset."Field" without angle brackets
            if (i + 1 < s.size() && s[i] == QLatin1Char('.') && s[i + 1] == QLatin1Char('"')) {
                const int close = s.indexOf(QLatin1Char('"'), i + 2);
                if (close < 0)
                    throw Failure{tr("kapanmamış alan adı: %1").arg(s)};
                t.kind = Token::Field;
                t.text2 = s.mid(i + 2, close - i - 2);
                i = close + 1;
                return t;
            }
            const QString lower = t.text.toLower();
            if (lower == QLatin1String("and") || lower == QLatin1String("or") || lower == QLatin1String("not") ||
                lower == QLatin1String("div") || lower == QLatin1String("mod")) {
                t.kind = Token::Op;
                t.text = lower;
            }
            return t;
        }
        // The position moves past the character before the switch, so the two-character operators
        // read their second character at i.
        ++i;
        switch (c.unicode()) {
        case '(':
            t.kind = Token::LParen;
            return t;
        case ')':
            t.kind = Token::RParen;
            return t;
        case ',':
            t.kind = Token::Comma;
            return t;
        case '+':
        case '-':
        case '*':
        case '/':
        case '=':
            t.kind = Token::Op;
            t.text = c;
            return t;
        case '<':
        case '>':
            t.kind = Token::Op;
            t.text = c;
            // '<=', '>=' and '<>' are read as one operator; '><' is not.
            if (i < s.size() && (s[i] == QLatin1Char('=') || (c == QLatin1Char('<') && s[i] == QLatin1Char('>'))))
                t.text += s[i++];
            return t;
        default:
            throw Failure{tr("beklenmeyen karakter '%1': %2").arg(c).arg(s)};
        }
    }

private:
    const QString& s;
    int i = 0;
};

using NodePtr = std::shared_ptr<ExpressionNode>;

class Parser {
public:
    // Reads the first token at once, so tok always holds the token not yet consumed.
    explicit Parser(const QString& text) : text(text), lexer(text) { advance(); }

    // Fails when tokens remain after a complete expression, so '1 2' is rejected instead of
    // reading as 1.
    NodePtr parseAll() {
        NodePtr n = parseOr();
        if (tok.kind != Token::End)
            throw Failure{tr("ifadenin sonunda fazladan kısım: %1").arg(text)};
        return n;
    }

    // Every aggregate and field reference met while parsing, in order of appearance;
    // Expression::parse copies them out.
    QList<std::shared_ptr<Aggregate>> aggregates;
    QList<QPair<QString, QString>> fields;

private:
    void advance() { tok = lexer.next(); }
    bool isOp(const char* op) const { return tok.kind == Token::Op && tok.text == QLatin1String(op); }

    static NodePtr binary(const QString& op, NodePtr l, NodePtr r) {
        auto n = std::make_shared<ExpressionNode>();
        n->kind = ExpressionNode::Binary;
        n->a = op;
        n->args = {l, r};
        return n;
    }

    // Precedence from loosest to tightest: or, and, not, comparisons, + and -, then *, /, div and
    // mod, then a unary sign, then primaries. Each binary level is left-associative, so 'a - b -
    // c' is '(a - b) - c'.
    NodePtr parseOr() {
        NodePtr l = parseAnd();
        while (isOp("or")) {
            advance();
            l = binary(QStringLiteral("or"), l, parseAnd());
        }
        return l;
    }
    NodePtr parseAnd() {
        NodePtr l = parseNot();
        while (isOp("and")) {
            advance();
            l = binary(QStringLiteral("and"), l, parseNot());
        }
        return l;
    }
    // not binds looser than comparisons, so 'not a = b' means 'not (a = b)', and it may repeat.
    NodePtr parseNot() {
        if (isOp("not")) {
            advance();
            auto n = std::make_shared<ExpressionNode>();
            n->kind = ExpressionNode::Unary;
            n->a = QStringLiteral("not");
            n->args = {parseNot()};
            return n;
        }
        return parseComparison();
    }
    // Comparisons chain like the other operators: '1 < 2 < 3' compares the boolean from '1 < 2'
    // with 3.
    NodePtr parseComparison() {
        NodePtr l = parseAdditive();
        while (isOp("=") || isOp("<>") || isOp("<") || isOp(">") || isOp("<=") || isOp(">=")) {
            const QString op = tok.text;
            advance();
            l = binary(op, l, parseAdditive());
        }
        return l;
    }
    NodePtr parseAdditive() {
        NodePtr l = parseMultiplicative();
        while (isOp("+") || isOp("-")) {
            const QString op = tok.text;
            advance();
            l = binary(op, l, parseMultiplicative());
        }
        return l;
    }
    NodePtr parseMultiplicative() {
        NodePtr l = parseUnary();
        while (isOp("*") || isOp("/") || isOp("div") || isOp("mod")) {
            const QString op = tok.text;
            advance();
            l = binary(op, l, parseUnary());
        }
        return l;
    }
    // A sign binds tighter than any binary operator, so '-a * b' is '(-a) * b'.
    NodePtr parseUnary() {
        if (isOp("-") || isOp("+")) {
            const QString op = tok.text;
            advance();
            auto n = std::make_shared<ExpressionNode>();
            n->kind = ExpressionNode::Unary;
            n->a = op;
            n->args = {parseUnary()};
            return n;
        }
        return parsePrimary();
    }

    void expect(Token::Kind kind, const QString& what) {
        if (tok.kind != kind)
            throw Failure{tr("%1 bekleniyordu: %2").arg(what, text)};
        advance();
    }

    // A parenthesised expression returns its inner node with no node of its own. An identifier
    // followed by '(' is a call, otherwise a Name looked up at evaluation.
    NodePtr parsePrimary() {
        auto n = std::make_shared<ExpressionNode>();
        switch (tok.kind) {
        case Token::Number:
            n->value = tok.number;
            advance();
            return n;
        case Token::String:
            n->value = tok.text;
            advance();
            return n;
        case Token::Field:
            n->kind = ExpressionNode::Field;
            n->a = tok.text;
            n->b = tok.text2;
            fields.append({tok.text, tok.text2});
            advance();
            return n;
        case Token::LParen: {
            advance();
            NodePtr inner = parseOr();
            expect(Token::RParen, QStringLiteral("')'"));
            return inner;
        }
        case Token::Ident: {
            const QString name = tok.text;
            advance();
            if (tok.kind != Token::LParen) {
                n->kind = ExpressionNode::Name;
                n->a = name;
                return n;
            }
            advance();
            const QString lower = name.toLower();
            // The index is cast to Aggregate::Function, so this list's order must match the order
            // of that enum's values.
            static const QStringList aggregateNames = {QStringLiteral("sum"), QStringLiteral("avg"),
                                                       QStringLiteral("min"), QStringLiteral("max"),
                                                       QStringLiteral("count")};
            const int aggregateIndex = aggregateNames.indexOf(lower);
            if (aggregateIndex >= 0)
                return parseAggregate(Aggregate::Function(aggregateIndex));
            // Names are stored lower case, so 'IIF' and 'iif' call the same function; arguments
            // are full expressions split by commas, and their count is checked only at evaluation.
            n->kind = ExpressionNode::Call;
            n->a = lower;
            if (tok.kind != Token::RParen) {
                n->args.append(parseOr());
                while (tok.kind == Token::Comma) {
                    advance();
                    n->args.append(parseOr());
                }
            }
            expect(Token::RParen, QStringLiteral("')'"));
            return n;
        }
        default:
            throw Failure{tr("eksik ya da hatalı ifade: %1").arg(text)};
        }
    }

    // SUM(expr[,band[,flags]]) and COUNT(band[,flags]): the band is a name,
    // not a value, so it is read here rather than evaluated.
    NodePtr parseAggregate(Aggregate::Function function) {
        // The expression of SUM, AVG, MIN and MAX is kept as a tree in argument and evaluated per
        // row by feed(), not by this node. Bit 2 of the flags number marks a running total. A
        // number in the band position is accepted but leaves band unset.
        auto agg = std::make_shared<Aggregate>();
        agg->function = function;
        bool haveBand = false;
        if (function != Aggregate::Count) {
            agg->argument = parseOr();
            if (tok.kind == Token::Comma) {
                advance();
                haveBand = true;
            }
        } else {
            haveBand = tok.kind != Token::RParen;
        }
        if (haveBand) {
            if (tok.kind == Token::Ident)
                agg->band = tok.text;
            else if (tok.kind != Token::Number)
                throw Failure{tr("bant adı bekleniyordu: %1").arg(text)};
            advance();
            if (tok.kind == Token::Comma) {
                advance();
                if (tok.kind != Token::Number)
                    throw Failure{tr("sayı bekleniyordu: %1").arg(text)};
                agg->running = (int(tok.number) & 2) != 0;
                advance();
            }
        }
        // The node only points to the aggregate; the same object goes into aggregates so the
        // caller can feed it.
        expect(Token::RParen, QStringLiteral("')'"));
        auto n = std::make_shared<ExpressionNode>();
        n->kind = ExpressionNode::AggregateCall;
        n->aggregate = agg;
        aggregates.append(agg);
        return n;
    }

    // text is declared before lexer so it is initialised first; the lexer holds a reference to it.
    const QString& text;
    Lexer lexer;
    Token tok;
};

// ---------------------------------------------------------------- evaluation

bool truthy(const QVariant& v) {
    // For strings only 'true' in any case is true, so '1' and 'yes' are false; other values are
    // true when nonzero, and null counts as 0.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::QString)
        return v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return toNumber(v) != 0;
}

bool isText(const QVariant& v) { return v.typeId() == QMetaType::QString; }

QString plain(const QVariant& v) { return displayText(v); }

// Compares numerically when both sides read as numbers and not both are text; two texts compare as
// strings, so '10' < '9' holds while 10 < '9' does not.
int compareValues(const QVariant& l, const QVariant& r) {
    double a = 0, b = 0;
    if (numericText(l, &a) && numericText(r, &b) && !(isText(l) && isText(r)))
        return a < b ? -1 : (a > b ? 1 : 0);
    return QString::compare(plain(l), plain(r));
}

class Evaluator {
public:
    Evaluator(ExpressionContext& c) : c(c) {}

    // Walks the tree recursively and throws Failure on the first error; an aggregate node returns
    // whatever its aggregate has accumulated so far.
    QVariant eval(const ExpressionNode& n) {
        switch (n.kind) {
        case ExpressionNode::Constant:
            return n.value;
        case ExpressionNode::Field: {
            QVariant v;
            QString error;
            if (!c.field(n.a, n.b, &v, &error))
                throw Failure{error};
            return v;
        }
        case ExpressionNode::Name: {
            QVariant v;
            if (!c.name(n.a, &v))
                throw Failure{tr("bilinmeyen ad: %1").arg(n.a)};
            return v;
        }
        case ExpressionNode::Unary: {
            const QVariant v = eval(*n.args[0]);
            if (n.a == QLatin1String("not"))
                return !truthy(v);
            // Both signs demand a number, so a sign before non-numeric text fails while the text
            // '12' gives 12.
            return n.a == QLatin1String("-") ? -number(v) : number(v);
        }
        case ExpressionNode::Binary:
            return binary(n);
        case ExpressionNode::Call:
            return call(n);
        case ExpressionNode::AggregateCall:
            return n.aggregate->result();
        }
        return {};
    }

private:
    // The strict conversion: non-numeric text raises an error instead of becoming 0 as in
    // toNumber; null still gives 0.
    double number(const QVariant& v) {
        double d = 0;
        if (!numericText(v, &d))
            throw Failure{tr("sayı bekleniyordu: '%1'").arg(plain(v))};
        return d;
    }

    QVariant binary(const ExpressionNode& n) {
        const QString& op = n.a;
        // and and or evaluate the right side only when the left does not decide, so an error there
        // is skipped.
        if (op == QLatin1String("and"))
            return truthy(eval(*n.args[0])) && truthy(eval(*n.args[1]));
        if (op == QLatin1String("or"))
            return truthy(eval(*n.args[0])) || truthy(eval(*n.args[1]));
        const QVariant l = eval(*n.args[0]);
        const QVariant r = eval(*n.args[1]);
        // '+' joins text when a text operand is involved, unless both sides read as numbers with
        // at most one of them text: 'a' + 1 gives 'a1', '5' + 1 gives 6 and '5' + '1' gives '51'.
        // Otherwise it adds numbers.
        if (op == QLatin1String("+")) {
            double a = 0, b = 0;
            if ((isText(l) || isText(r)) && !(numericText(l, &a) && numericText(r, &b) && !(isText(l) && isText(r))))
                return plain(l) + plain(r);
            if (isText(l) && isText(r))
                return plain(l) + plain(r);
            return number(l) + number(r);
        }
        if (op == QLatin1String("-"))
            return number(l) - number(r);
        if (op == QLatin1String("*"))
            return number(l) * number(r);
        // The divisor is converted and checked before the left side, so a zero divisor is reported
        // first.
        if (op == QLatin1String("/")) {
            const double d = number(r);
            if (d == 0)
                throw Failure{tr("sıfıra bölme")};
            return number(l) / d;
        }
        // Operands are truncated to integers first: 7.9 div 2 is 3 and 7.9 mod 2 is 1.
        if (op == QLatin1String("div") || op == QLatin1String("mod")) {
            const long long a = static_cast<long long>(number(l));
            const long long b = static_cast<long long>(number(r));
            if (b == 0)
                throw Failure{tr("sıfıra bölme")};
            return op == QLatin1String("div") ? a / b : a % b;
        }
        // Every remaining operator is a comparison through compareValues.
        const int cmp = compareValues(l, r);
        if (op == QLatin1String("="))
            return cmp == 0;
        if (op == QLatin1String("<>"))
            return cmp != 0;
        if (op == QLatin1String("<"))
            return cmp < 0;
        if (op == QLatin1String(">"))
            return cmp > 0;
        if (op == QLatin1String("<="))
            return cmp <= 0;
        return cmp >= 0;
    }

    QVariant arg(const ExpressionNode& n, int i) { return eval(*n.args[i]); }

    // The parser accepts any number of arguments, so the count is checked here at call time.
    void arity(const ExpressionNode& n, int min, int max) {
        if (n.args.size() < min || n.args.size() > max)
            throw Failure{tr("%1 işlevine yanlış sayıda değer verildi").arg(n.a)};
    }

    QVariant call(const ExpressionNode& n) {
        const QString& f = n.a;
        // iif evaluates only the chosen branch.
        if (f == QLatin1String("iif")) {
            arity(n, 3, 3);
            return truthy(arg(n, 0)) ? arg(n, 1) : arg(n, 2);
        }
        if (f == QLatin1String("uppercase")) {
            arity(n, 1, 1);
            // Casing follows the Turkish locale, where dotted and dotless i map differently than
            // in English.
            return QLocale(QLocale::Turkish).toUpper(plain(arg(n, 0)));
        }
        if (f == QLatin1String("lowercase")) {
            arity(n, 1, 1);
            return QLocale(QLocale::Turkish).toLower(plain(arg(n, 0)));
        }
        if (f == QLatin1String("trim")) {
            arity(n, 1, 1);
            return plain(arg(n, 0)).trimmed();
        }
        if (f == QLatin1String("length")) {
            arity(n, 1, 1);
            return plain(arg(n, 0)).size();
        }
        // Positions are 1-based: copy('abcdef', 2, 3) gives 'bcd'; a start outside the text or a
        // non-positive count gives empty text, and a count past the end stops at the end.
        if (f == QLatin1String("copy")) {
            arity(n, 3, 3);
            const QString s = plain(arg(n, 0));
            const int index = static_cast<int>(number(arg(n, 1)));
            const int count = static_cast<int>(number(arg(n, 2)));
            if (index < 1 || count <= 0 || index > s.size())
                return QString();
            return s.mid(index - 1, count);
        }
        if (f == QLatin1String("pos")) {
            arity(n, 2, 2);
            // Returns the 1-based position of the first argument in the second, 0 when absent:
            // pos('c', 'abc') is 3.
            return plain(arg(n, 1)).indexOf(plain(arg(n, 0))) + 1;
        }
        if (f == QLatin1String("formatfloat")) {
            arity(n, 2, 2);
            return formatNumber(plain(arg(n, 0)), number(arg(n, 1)));
        }
        if (f == QLatin1String("formatdatetime")) {
            arity(n, 2, 2);
            QVariant v = arg(n, 1);
            QDateTime dt = v.toDateTime();
            // A value that is not a date-time is read as day.month.year text; anything else leaves
            // dt invalid.
            if (!dt.isValid())
                dt = QDateTime::fromString(plain(v), QStringLiteral("dd.MM.yyyy"));
            QString format = plain(arg(n, 0));
            // 'mm' is turned into the month code first and 'nn' into minutes after, so 'dd.mm.yyyy
            // hh:nn' becomes 'dd.MM.yyyy hh:mm'; the other order would turn minutes into months.
            format.replace(QLatin1String("mm"), QLatin1String("MM")).replace(QLatin1String("nn"), QLatin1String("mm"));
            return dt.toString(format);
        }
        if (f == QLatin1String("inttostr")) {
            arity(n, 1, 1);
            return QString::number(static_cast<long long>(number(arg(n, 0))));
        }
        if (f == QLatin1String("floattostr")) {
            arity(n, 1, 1);
            return displayText(number(arg(n, 0)));
        }
        if (f == QLatin1String("strtofloat")) {
            arity(n, 1, 1);
            return number(arg(n, 0));
        }
        if (f == QLatin1String("strtoint")) {
            arity(n, 1, 1);
            return static_cast<long long>(number(arg(n, 0)));
        }
        if (f == QLatin1String("round")) {
            arity(n, 1, 1);
            // Rounds half away from zero: 2.5 gives 3 and -2.5 gives -3.
            return static_cast<long long>(roundAway(number(arg(n, 0)), 0));
        }
        if (f == QLatin1String("trunc")) {
            arity(n, 1, 1);
            // Truncates toward zero: -2.7 gives -2.
            return static_cast<long long>(std::trunc(number(arg(n, 0))));
        }
        if (f == QLatin1String("abs")) {
            arity(n, 1, 1);
            return std::fabs(number(arg(n, 0)));
        }
        if (f == QLatin1String("pagevalue")) {
            arity(n, 2, 2);
            // One value for the whole page, or the second argument when the
            // page's rows differ in it.
            QVariant first;
            bool any = false, same = true;
            QString error;
            // The first argument is evaluated once per page row and the rows are compared by their
            // text, so 1 and '1' count as the same.
            const bool ok = c.forEachPageRow(
                [&] {
                    const QVariant v = eval(*n.args[0]);
                    if (!any)
                        first = v;
                    else if (plain(v) != plain(first))
                        same = false;
                    any = true;
                    return true;
                },
                &error);
            if (!ok)
                throw Failure{error};
            // With no rows visited the first argument is evaluated once in the current context;
            // the second argument is evaluated only when the rows differ.
            return !any ? eval(*n.args[0]) : same ? first : arg(n, 1);
        }
        if (f == QLatin1String("date")) {
            arity(n, 0, 0);
            // Date and time are read at evaluation, so each evaluation may give a new value.
            return QDate::currentDate();
        }
        if (f == QLatin1String("now")) {
            arity(n, 0, 0);
            return QDateTime::currentDateTime();
        }
        throw Failure{tr("bilinmeyen işlev: %1").arg(f)};
    }

    ExpressionContext& c;
};

} // namespace

// ---------------------------------------------------------------- public

bool Aggregate::feed(ExpressionContext& context, QString* error) {
    // Without an argument expression, as for COUNT, each call feeds a null value, which Count
    // still counts.
    if (!argument) {
        add(QVariant());
        return true;
    }
    try {
        Evaluator e(context);
        add(e.eval(*argument));
        return true;
    } catch (const Failure& f) {
        if (error)
            *error = f.message;
        return false;
    }
}

// On failure the tree is dropped, so a later evaluate yields an empty value.
bool Expression::parse(const QString& text, QString* error) {
    try {
        Parser p(text);
        m_root = p.parseAll();
        m_aggregates = p.aggregates;
        m_fields = p.fields;
        return true;
    } catch (const Failure& f) {
        if (error)
            *error = f.message;
        m_root.reset();
        return false;
    }
}

bool Expression::evaluate(ExpressionContext& context, QVariant* value, QString* error) const {
    // An expression with no tree evaluates to an invalid QVariant without error.
    if (!m_root) {
        *value = QVariant();
        return true;
    }
    try {
        Evaluator e(context);
        *value = e.eval(*m_root);
        return true;
    } catch (const Failure& f) {
        if (error)
            *error = f.message;
        return false;
    }
}

// Text in square brackets is an expression and everything else literal: 'Total: [SUM(x)] TL' gives
// a literal, an expression and a literal. There is no escape for a literal '['.
bool TextTemplate::parse(const QString& text, QString* error) {
    m_parts.clear();
    QString literal;
    int i = 0;
    while (i < text.size()) {
        if (text[i] != QLatin1Char('[')) {
            literal += text[i++];
            continue;
        }
        // Find the closing bracket, skipping quoted strings and field names.
        int j = i + 1;
        int depth = 1;
        QChar quote;
        // Brackets nest, and quoted text of either kind is skipped whole, so a ']' inside a string
        // or field name does not close the expression.
        for (; j < text.size(); ++j) {
            const QChar c = text[j];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
            } else if (c == QLatin1Char('[')) {
                ++depth;
            } else if (c == QLatin1Char(']') && --depth == 0) {
                break;
            }
        }
        if (j >= text.size()) {
            if (error)
                *error = tr("kapanmamış köşeli ayraç: %1").arg(text);
            return false;
        }
        if (!literal.isEmpty()) {
            // A part with an empty expression stands for literal text; evaluate and hasExpressions
            // tell the two kinds apart that way.
            m_parts.append({literal, {}});
            literal.clear();
        }
        Part part;
        // An expression that fails to parse fails the whole template with its message, so '[]' is
        // an error too.
        if (!part.expression.parse(text.mid(i + 1, j - i - 1), error))
            return false;
        m_parts.append(part);
        i = j + 1;
    }
    if (!literal.isEmpty())
        m_parts.append({literal, {}});
    return true;
}

bool TextTemplate::hasExpressions() const {
    for (const Part& p : m_parts)
        if (!p.expression.isEmpty())
            return true;
    return false;
}

bool TextTemplate::evaluate(ExpressionContext& context, const QString& displayFormat, bool hideZeros, QString* out,
                            QString* error) const {
    // Literal parts are copied as they are; each expression's value goes through displayText with
    // the same format and hideZeros. On the first failing expression it returns false, leaving the
    // text built so far in out.
    out->clear();
    for (const Part& p : m_parts) {
        if (p.expression.isEmpty()) {
            *out += p.literal;
            continue;
        }
        QVariant v;
        if (!p.expression.evaluate(context, &v, error))
            return false;
        *out += displayText(v, displayFormat, hideZeros);
    }
    return true;
}

// Aggregates of all parts in template order, for the caller to feed; they are the same objects the
// expressions read.
QList<std::shared_ptr<Aggregate>> TextTemplate::aggregates() const {
    QList<std::shared_ptr<Aggregate>> out;
    for (const Part& p : m_parts)
        out += p.expression.aggregates();
    return out;
}

// Field references of all parts in template order, duplicates kept.
QList<QPair<QString, QString>> TextTemplate::fields() const {
    QList<QPair<QString, QString>> out;
    for (const Part& p : m_parts)
        out += p.expression.fields();
    return out;
}

} // namespace report
