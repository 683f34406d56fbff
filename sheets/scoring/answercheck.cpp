/*
 * Compares read answers with a key position by position, computes a net with a wrong-answer
 * penalty, and cuts or pads key pieces for booklet detection; the exam-specific scorers build on
 * these.
 */
#include "sheets/scoring/answercheck.h"

namespace scoring {

namespace {

// No sheet ever reads this character, so a filled position matches nothing.
constexpr QChar kNoMatch = QChar(0xFFFD);

} // namespace

// Runs over the key only, so answers longer than the key add no counts. Equality is tested before
// the '*' key, so '*' read under a '*' key is correct. A space fails the > ' ' test and is blank.
// Example: answers "ab" with key "A*C" give kontrol "D*B".
AnswerCheck checkAnswers(const QString& answers, const QString& key) {
    AnswerCheck check;
    check.marked = answers;
    check.kontrol.reserve(key.size());
    for (qsizetype i = 0; i < key.size(); ++i) {
        const QChar k = key.at(i);
        const bool answered = i < answers.size();
        const QChar a = answered ? answers.at(i) : QChar();
        if (answered && a.toUpper() == k.toUpper()) {
            ++check.correct;
            check.marked[i] = a.toUpper();
            check.kontrol += QLatin1Char('D');
        } else if (k == QLatin1Char('*')) {
            ++check.cancelled;
            check.kontrol += QLatin1Char('*');
        } else if (answered && a > QLatin1Char(' ')) {
            ++check.wrong;
            check.marked[i] = a.toLower();
            check.kontrol += QLatin1Char('Y');
        } else {
            ++check.blank;
            check.kontrol += QLatin1Char('B');
        }
    }
    return check;
}

// Example: 10 correct and 3 wrong with dy 3 give 9; with dy 0 they give 10.
long double netOf(int correct, int wrong, int dy) {
    if (dy < 1)
        return correct;
    return static_cast<long double>(correct) - static_cast<long double>(wrong) / dy;
}

// Example: piece "ABC" at width 5 gives "ABC" plus two kNoMatch characters; at width 2 it gives
// "AB".
QString detectionPiece(const QString& piece, int width) {
    if (width <= 0)
        return {};
    QString text = piece.left(width);
    if (text.size() < width)
        text.append(QString(width - text.size(), kNoMatch));
    return text;
}

} // namespace scoring
