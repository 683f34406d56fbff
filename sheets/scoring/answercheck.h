#pragma once

#include <QString>

namespace scoring {

// The comparison of an answer string with an answer key, shared by the three
// exam kinds. Answers: one character per question, a letter for a single
// mark, a space for no mark, '*' for a double mark. Key: the correct letter,
// '*' for a cancelled question, a space where no mark is the correct answer.
struct AnswerCheck {
    // The answers with positions 1 to the key's length marked: a correct
    // answer in upper case, a wrong one in lower case ('*' stays '*'), a blank
    // or a cancelled question as read. Positions past the key stay as read.
    QString marked;
    // One character per key position: 'D' correct, 'Y' wrong, 'B' blank (also
    // where the answers end before the key), '*' cancelled.
    QString kontrol;
    int correct = 0;
    int wrong = 0;
    int blank = 0;
    int cancelled = 0; // '*' key positions not answered '*' (those count as correct)
};

// Position by position over the whole key: equal letters (case ignored) are
// correct; otherwise a '*' key cancels the question; otherwise a mark or a
// double mark is wrong; otherwise the position is blank.
AnswerCheck checkAnswers(const QString& answers, const QString& key);

// Wrong answers lower the net by 1/dy each; dy below 1 means no penalty.
// Computed in extended precision, unrounded.
long double netOf(int correct, int wrong, int dy);

// Text for the pieces of a booklet detection: `piece` cut or filled to
// `width` characters, so that a key shorter than its answers cannot move the
// pieces after it against their answers. The filling matches no answer.
QString detectionPiece(const QString& piece, int width);

} // namespace scoring
