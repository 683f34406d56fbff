#pragma once

#include "sheets/keptsheet.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;

// The sheet view: the kept picture of a result with what the reader made of
// every bubble drawn over it, and the number, booklet and answers as read,
// each editable so that the teacher can correct a mark the reader took
// wrongly. The window that opens it stores the correction.
namespace sheetview {

// One answer text of a kind of sheet and the bubble blocks it is read from,
// in order; each block gives answerRowCount characters of the text.
struct AnswerText {
    QString caption;
    QString reader::SheetTexts::*text;
    QString reader::SheetDoubts::*doubts;
    QList<int> blocks;
};
QList<AnswerText> answerTexts(reader::SheetKind kind);

// The colours the readings are drawn in; the view's legend names them.
inline const QColor ReadColor{0, 90, 255};
inline const QColor KeyColor{0, 150, 0};
inline const QColor DoubleColor{220, 0, 0};
inline const QColor DoubtColor{255, 140, 0};

// The kept picture with the readings drawn over it: every mark read filled
// blue, the key's answer ringed green, a red bar left of a double mark's row
// and an orange bar right of a doubtful reading's row. `keys` stand beside answerTexts()
// of the sheet's kind, each aligned with its answer text; a missing or
// empty key draws no key answers. A null image when no picture was kept.
QImage drawReading(const keptsheet::Kept& kept, const QStringList& keys);

} // namespace sheetview

class SheetView : public QDialog {
    Q_OBJECT

public:
    SheetView(const keptsheet::Kept& kept, const QStringList& keys, QWidget* parent = nullptr);

    // The kept sheet with the texts as the teacher left them.
    keptsheet::Kept corrected() const;
    // The kept sheet as the view was opened with it.
    const keptsheet::Kept& original() const { return m_kept; }
    // The picture shown, readings drawn.
    const QImage& picture() const { return m_picture; }

signals:
    // "Kaydet" with a number written.
    void saveRequested();

private:
    void save();

    keptsheet::Kept m_kept;
    QImage m_picture;
    QLineEdit* m_number;
    QComboBox* m_booklet;
    QList<QLineEdit*> m_answers;
};
