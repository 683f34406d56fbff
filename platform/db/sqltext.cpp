/*
 * Text-level SQL helpers built on one scanner, scanTopLevel, which walks a statement while
 * skipping quoted spans and comments and tracking parenthesis depth. splitTopLevel cuts the text
 * on a separator found at depth 0, and splitStatements, parseAlterTable and nameAggregateColumns
 * build on it. firstFromTable, qualifyColumn and nameAggregateColumns also call the scanner
 * directly with their own callbacks, which can stop the walk by returning false. None of these
 * helpers parses SQL fully: each recognises only the shapes its callback or regular expressions
 * describe.
 */
#include "platform/db/sqltext.h"

#include <QRegularExpression>

namespace db {

// Doubles every inner double quote, so a"b becomes "a""b" and the name cannot close the quote
// early.
QString quoteIdentifier(const QString& name) {
    QString n = name;
    n.replace('"', "\"\"");
    return '"' + n + '"';
}

// The same doubling for single quotes: it's becomes 'it''s'.
QString quoteString(const QString& value) {
    QString v = value;
    v.replace('\'', "''");
    return '\'' + v + '\'';
}

namespace {

// Walks the text and calls `top` for every character outside quotes,
// brackets and comments, with the parenthesis depth at that character.
template <typename F> void scanTopLevel(const QString& s, F top) {
    int depth = 0;
    const int n = s.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = s[i];
        // In a quoted span, a doubled closing character inside ', " or ` is an escaped one and is
        // stepped over, while ] has no escape. An unclosed span runs to the end of the text, and
        // no character of a span reaches `top`.
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            const QChar close = c == '[' ? QChar(']') : c;
            ++i;
            while (i < n) {
                if (s[i] == close) {
                    if (close != ']' && i + 1 < n && s[i + 1] == close) {
                        i += 2;
                        continue;
                    }
                    // i stays on the closing character, and the loop's ++i moves past it.
                    break;
                }
                ++i;
            }
            continue;
        }
        // A -- comment ends at the newline, and that newline is skipped along with it.
        if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            while (i < n && s[i] != '\n')
                ++i;
            continue;
        }
        // After this loop i is on the closing '/', or at n when the comment is unclosed, and the
        // loop's ++i steps past it.
        if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            i += 2;
            while (i + 1 < n && !(s[i] == '*' && s[i + 1] == '/'))
                ++i;
            ++i;
            continue;
        }
        // Parentheses only change the depth and are never passed to `top`.
        if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        else if (!top(i, depth))
            return;
    }
}

// Splits on a separator character found at parenthesis depth 0.
QStringList splitTopLevel(const QString& s, QChar sep) {
    QStringList parts;
    int start = 0;
    // Example: "a(1,2),b" gives ["a(1,2)", "b"], because the inner comma is at depth 1.
    scanTopLevel(s, [&](int i, int depth) {
        if (depth == 0 && s[i] == sep) {
            parts << s.mid(start, i - start);
            start = i + 1;
        }
        return true;
    });
    // The text after the last separator is always appended, so the result has at least one part,
    // and that part is empty for empty input.
    parts << s.mid(start);
    return parts;
}

} // namespace

QStringList splitStatements(const QString& script) {
    QStringList out;
    for (const QString& part : splitTopLevel(script, ';')) {
        // Trimming and then dropping empty pieces removes what lies between doubled or trailing
        // semicolons: "select 1; ;select 2;" gives ["select 1", "select 2"]. A piece holding only
        // a comment is not empty and is kept.
        const QString t = part.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

bool parseAlterTable(const QString& statement, AlterTable* out) {
    // The table is either a double-quoted name without inner quotes or a run of non-space
    // characters. The rest of the statement, which may span lines, holds the column changes.
    static const QRegularExpression head(QStringLiteral("^\\s*alter\\s+table\\s+(\"[^\"]+\"|\\S+)\\s+(.*)$"),
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::DotMatchesEverythingOption);
    const auto m = head.match(statement);
    if (!m.hasMatch())
        return false;
    AlterTable result;
    result.table = m.captured(1);
    if (result.table.startsWith('"'))
        result.table = result.table.mid(1, result.table.size() - 2);

    static const QRegularExpression add(
        QStringLiteral("^add\\s+(?:column\\s+)?(if\\s+not\\s+exists\\s+)?(\"[^\"]+\"|[^\\s]+)\\s*(.*)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression drop(
        QStringLiteral("^drop\\s+(?:column\\s+)?(if\\s+exists\\s+)?(\"[^\"]+\"|[^\\s]+)\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // Splitting at top-level commas keeps a type such as decimal(10,2) in one item. simplified()
    // collapses whitespace, newlines included, to single spaces before matching.
    for (const QString& raw : splitTopLevel(m.captured(2), ',')) {
        const QString item = raw.simplified();
        if (item.isEmpty())
            continue;
        ColumnChange change;
        // An item that is neither an add with a type nor a bare drop rejects the whole statement,
        // and *out is left as it was.
        QRegularExpressionMatch cm = add.match(item);
        if (cm.hasMatch()) {
            change.kind = ColumnChange::Add;
            change.type = cm.captured(3).trimmed();
            // "add column x" matches the pattern with an empty type and is refused here.
            if (change.type.isEmpty())
                return false;
        } else {
            cm = drop.match(item);
            if (!cm.hasMatch())
                return false;
            change.kind = ColumnChange::Drop;
        }
        // Group 1 of either pattern is the IF [NOT] EXISTS clause.
        change.conditional = !cm.captured(1).isEmpty();
        change.column = cm.captured(2);
        if (change.column.startsWith('"'))
            change.column = change.column.mid(1, change.column.size() - 2);
        result.changes << change;
    }
    // *out is written only when at least one change was parsed.
    if (result.changes.isEmpty())
        return false;
    *out = result;
    return true;
}

QString nameAggregateColumns(const QString& select) {
    static const QRegularExpression selectHead(QStringLiteral("^\\s*select\\s+(distinct\\s+|all\\s+)?"),
                                               QRegularExpression::CaseInsensitiveOption);
    // Only a statement starting with SELECT, optionally followed by DISTINCT or ALL, is touched.
    const auto head = selectHead.match(select);
    if (!head.hasMatch())
        return select;
    // The select list ends at the first top-level FROM.
    const int listStart = head.capturedEnd();
    int listEnd = select.size();
    static const QRegularExpression fromWord(QStringLiteral("^from\\b"), QRegularExpression::CaseInsensitiveOption);
    // The scan stops at the first FROM at depth 0 that starts a word. A FROM inside a subquery, a
    // string or a comment, or inside a name such as datefrom, does not end the list. Without any
    // FROM, the list runs to the end of the text.
    scanTopLevel(select, [&](int i, int depth) {
        if (i < listStart || depth != 0)
            return true;
        const bool wordStart = i == 0 || !(select[i - 1].isLetterOrNumber() || select[i - 1] == '_');
        if (wordStart && fromWord.match(QStringView(select).mid(i)).hasMatch()) {
            listEnd = i;
            return false;
        }
        return true;
    });

    // Only an unaliased call on a bare identifier matches: count(*), sum(a+b) and sum(x) AS s are
    // left as written.
    static const QRegularExpression aggregate(
        QStringLiteral("^(avg|sum|min|max|count)\\s*\\(\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*\\)$"),
        QRegularExpression::CaseInsensitiveOption);
    const QStringList items = splitTopLevel(select.mid(listStart, listEnd - listStart), ',');
    QStringList named;
    bool changed = false;
    for (const QString& item : items) {
        const auto m = aggregate.match(item.trimmed());
        if (!m.hasMatch()) {
            named << item;
            continue;
        }
        const QString fn = m.captured(1).toLower();
        const QString word = fn == "avg"   ? QStringLiteral("Average")
                             : fn == "sum" ? QStringLiteral("Sum")
                             : fn == "min" ? QStringLiteral("Minimum")
                             : fn == "max" ? QStringLiteral("Maximum")
                                           : QStringLiteral("Count");
        // The alias goes after the last ')' of the untrimmed item, so the item's own spacing is
        // kept: " sum(price) " becomes ' sum(price) AS "Sum Of price" '.
        const int end = int(item.lastIndexOf(')')) + 1;
        named << item.left(end) + " AS " + quoteIdentifier(word + " Of " + m.captured(2)) + item.mid(end);
        changed = true;
    }
    // When nothing matched, the input itself is returned, so its text stays exactly as given.
    if (!changed)
        return select;
    // Items are rejoined with bare commas and each keeps its own spacing, so only the aliases are
    // new.
    return select.left(listStart) + named.join(',') + select.mid(listEnd);
}

QString firstFromTable(const QString& select) {
    static const QRegularExpression from(QStringLiteral("\\bfrom\\s+(\"[^\"]+\"|[A-Za-z_][A-Za-z0-9_]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString found;
    // Each top-level character is tried as the start of the FROM pattern, anchored there, and the
    // scan stops at the first match.
    scanTopLevel(select, [&](int i, int depth) {
        if (depth != 0)
            return true;
        const auto m =
            from.match(select, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        // The test on the preceding character rejects a match inside a longer word such as
        // datefrom. A FROM followed by a parenthesis does not fit the pattern, so its subquery is
        // passed over at depth 1 and the search goes on.
        if (!m.hasMatch() || (i > 0 && (select[i - 1].isLetterOrNumber() || select[i - 1] == '_')))
            return true;
        found = m.captured(1);
        if (found.startsWith('"'))
            found = found.mid(1, found.size() - 2);
        return false;
    });
    return found;
}

QString qualifyColumn(const QString& sql, const QString& column, const QString& table) {
    auto isWord = [](QChar c) { return c.isLetterOrNumber() || c == '_'; };
    QList<int> starts;
    const int n = int(column.size());
    // Depth is ignored, so matches inside parentheses are qualified too; only quoted text and
    // comments are skipped.
    scanTopLevel(sql, [&](int i, int) {
        if (QStringView(sql).mid(i, n).compare(column, Qt::CaseInsensitive) != 0)
            return true;
        const QChar before = i > 0 ? sql[i - 1] : QChar(' ');
        const QChar after = i + n < sql.size() ? sql[i + n] : QChar(' ');
        // A match must stand alone: not part of a longer word, not after a dot as in t.col, not
        // followed by a dot, and not a call such as col(. Letter case is ignored in the
        // comparison.
        if (!isWord(before) && before != '.' && !isWord(after) && after != '.' && after != '(')
            starts << i;
        return true;
    });
    QString out = sql;
    // Inserting from the last match backwards keeps the earlier offsets valid. Example: "id = 3
    // and x.id = 4" with table t gives "t.id = 3 and x.id = 4".
    for (auto it = starts.crbegin(); it != starts.crend(); ++it)
        out.insert(*it, table + '.');
    return out;
}

bool returnsRows(const QString& statement) {
    // Leading whitespace and opening parentheses are allowed, so "(select 1)" counts; a statement
    // that begins with a comment does not.
    static const QRegularExpression re(QStringLiteral("^\\s*\\(*\\s*(select|with|values|pragma)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(statement).hasMatch();
}

} // namespace db
