/*
 * Draws what the reader made of a kept sheet over its stored picture, and shows that picture in a
 * dialog where the number, booklet and answer texts can be corrected. answerTexts() maps each
 * sheet kind to its answer texts and the layout blocks they are read from. drawReading(), the
 * dialog's constructor and corrected() all walk that same list, so the i-th key, the i-th answer
 * edit and the i-th text stay aligned. The dialog never changes the sheet it was opened with:
 * corrected() builds a changed copy from the edits, and save() only emits saveRequested once a
 * positive number is typed.
 */
#include "sheets/sheetview.h"

#include "platform/widgets/messages.h"
#include "sheets/reader/marks.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cmath>

namespace sheetview {

QList<AnswerText> answerTexts(reader::SheetKind kind) {
    using T = reader::SheetTexts;
    using D = reader::SheetDoubts;
    switch (kind) {
    case reader::SheetKind::KTT:
        // One text read from two blocks, so it is 2 * answerRowCount characters long, and the
        // second block's questions start at position answerRowCount.
        return {{QStringLiteral("Cevaplar"), &T::SheetAnswers, &D::SheetAnswers, {0, 1}}};
    case reader::SheetKind::SBS:
        return {{QStringLiteral("1. Bölüm"), &T::SheetBlock1, &D::SheetBlock1, {0}},
                {QStringLiteral("2. Bölüm"), &T::SheetBlock2, &D::SheetBlock2, {1}},
                {QStringLiteral("3. Bölüm"), &T::SheetBlock3, &D::SheetBlock3, {2}},
                {QStringLiteral("4. Bölüm"), &T::SheetBlock4, &D::SheetBlock4, {3}},
                {QStringLiteral("5. Bölüm"), &T::SheetBlock5, &D::SheetBlock5, {4}}};
    // LGS breaks out to the return below, which any other value also reaches: verbal answers from
    // blocks 0 and 1, numerical from blocks 2 and 3.
    case reader::SheetKind::LGS:
        break;
    }
    return {{QStringLiteral("Sözel"), &T::SheetVerbal, &D::SheetVerbal, {0, 1}},
            {QStringLiteral("Sayısal"), &T::SheetNumerical, &D::SheetNumerical, {2, 3}}};
}

namespace {

// A position past the end reads as a space, which row() skips, so a short reading or a short or
// empty key draws nothing there; for example at("AB", 3) gives ' '.
QChar at(const QString& text, int i) { return i < text.size() ? text.at(i) : QChar(u' '); }

// Draws over one picture in the sheet's own places.
class ReadingPainter {
public:
    ReadingPainter(QImage& picture, const keptsheet::Kept& kept)
        : m_painter(&picture),
          m_layout(reader::kindLayout(kept.kind)), m_grid{kept.frameLines, m_layout.frame, kept.DKaydir, kept.YKaydir} {
        m_painter.setRenderHint(QPainter::Antialiasing);
        // The radius is how far half a bubble diameter, measured from the frame's centre, lands in
        // picture pixels, so the marks follow the picture's scale; for example an offset of (7, 3)
        // gives about 7.6, and it is never under 2.
        const QPointF centre = m_grid.at(m_layout.frame.width() / 2, m_layout.frame.height() / 2);
        const QPointF edge =
            m_grid.at(m_layout.frame.width() / 2 + reader::bubbleDiameter / 2, m_layout.frame.height() / 2);
        m_radius = std::max(2.0, std::hypot(edge.x() - centre.x(), edge.y() - centre.y()));
    }

    const reader::KindLayout& layout() const { return m_layout; }

    // One row of bubbles at `columns` x `y`, in `alphabet` order, with the
    // character read and the key's.
    void row(const QList<double>& columns, double y, const QString& alphabet, QChar read, QChar key, bool doubtful) {
        QPointF first, last;
        bool any = false;
        // Spaces in the alphabet are gaps with no bubble; first and last keep the outermost
        // bubbles actually drawn, so the bars sit just outside them.
        for (int k = 0; k < alphabet.size() && k < columns.size(); ++k) {
            if (alphabet.at(k) == u' ')
                continue;
            const QPointF c = m_grid.at(columns.at(k), y);
            if (!any)
                first = c;
            last = c;
            any = true;
            const QChar letter = alphabet.at(k);
            // Both sides are compared in upper case, so a lower-case reading still fills its
            // bubble; a '*' reading matches no letter and shows only as the left bar.
            if (letter == read.toUpper()) {
                QColor fill = ReadColor;
                fill.setAlpha(110);
                m_painter.setPen(Qt::NoPen);
                m_painter.setBrush(fill);
                m_painter.drawEllipse(c, m_radius, m_radius);
            }
            // The key's ring is 2 pixels wider than the fill, so a correct answer shows both the
            // fill and the ring around it.
            if (letter == key.toUpper())
                ring(c, m_radius + 2, KeyColor);
        }
        // A row with no columns, or whose alphabet is all spaces, draws nothing at all, not even
        // its bars.
        if (!any)
            return;
        // Beside the row, where no other row's marks reach: a double mark
        // at its left, a doubtful reading at its right.
        if (read == u'*')
            bar(first - QPointF(m_radius + 5, 0), DoubleColor);
        if (doubtful)
            bar(last + QPointF(m_radius + 5, 0), DoubtColor);
    }

    // A digit column: the k-th row carries only the k-th alphabet character, so only the bubble
    // whose character equals the one read is filled; it has no key and no doubt mark.
    void column(double x, const QList<double>& rows, const QString& alphabet, QChar read) {
        for (int k = 0; k < alphabet.size() && k < rows.size(); ++k)
            row({x}, rows.at(k), alphabet.at(k), read, {}, false);
    }

private:
    void ring(const QPointF& c, double r, const QColor& colour) {
        // The ring's pen is a third of the radius wide, and at least 2 pixels.
        m_painter.setPen(QPen(colour, std::max(2.0, m_radius / 3)));
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawEllipse(c, r, r);
    }
    void bar(const QPointF& c, const QColor& colour) {
        // A flat cap keeps the bar exactly two radii tall, centred on c, and at least 3 pixels
        // wide.
        m_painter.setPen(QPen(colour, std::max(3.0, m_radius / 3), Qt::SolidLine, Qt::FlatCap));
        m_painter.drawLine(c - QPointF(0, m_radius), c + QPointF(0, m_radius));
    }

    QPainter m_painter;
    const reader::KindLayout& m_layout;
    reader::SheetGrid m_grid;
    double m_radius = 2;
};

} // namespace

QImage drawReading(const keptsheet::Kept& kept, const QStringList& keys) {
    QImage picture;
    // No stored picture, or bytes that do not decode, give a null image, which the view shows as a
    // message.
    if (kept.picture.isEmpty() || !picture.loadFromData(kept.picture))
        return {};
    // Converted to RGB32 so the painter can draw on it whatever format the stored picture decoded
    // to, indexed ones included.
    picture = picture.convertToFormat(QImage::Format_RGB32);
    ReadingPainter painter(picture, kept);
    const reader::KindLayout& layout = painter.layout();
    const reader::SheetTexts& t = kept.texts;

    // The number is padded on the left with zeros up to the column count, so "123" in 5 columns
    // becomes "00123" and its last digit falls in the last column; a longer number is not cut, and
    // only its first digits are drawn.
    const QString number = t.SheetNumber.rightJustified(int(layout.number.columns.size()), u'0');
    QList<double> digitRows;
    for (int d = 0; d < layout.number.rows; ++d)
        digitRows << layout.number.row(d);
    for (int c = 0; c < layout.number.columns.size(); ++c)
        painter.column(layout.number.columns.at(c), digitRows, reader::numberAlphabet, at(number, c));
    // The booklet row reuses the number's columns and draws only the first character of the
    // booklet; it is doubtful when the first character of the booklet's doubts is '?'.
    painter.row(layout.number.columns, layout.bookletRow, layout.bookletAlphabet, at(t.SheetBooklet, 0), {},
                at(t.doubts.SheetBooklet, 0) == u'?');

    const QList<AnswerText> texts = answerTexts(kept.kind);
    for (int i = 0; i < texts.size(); ++i) {
        const QString& read = t.*texts.at(i).text;
        const QString& doubts = t.doubts.*texts.at(i).doubts;
        // A missing key gives an empty string, so no ring is drawn for that text.
        const QString key = keys.value(i);
        for (int b = 0; b < texts.at(i).blocks.size(); ++b) {
            const reader::BubbleBlock& block = layout.answerBlocks.at(texts.at(i).blocks.at(b));
            for (int r = 0; r < block.rows; ++r) {
                // The position in the text counts from the text's own first block, not from the
                // layout's block number: with answerRowCount 20, the row 4 of the text's second
                // block (b = 1) is position 24.
                const int p = b * layout.answerRowCount + r;
                painter.row(block.columns, block.row(r), layout.answerAlphabet, at(read, p), at(key, p),
                            at(doubts, p) == u'?');
            }
        }
    }
    return picture;
}

} // namespace sheetview

namespace {

// The picture scaled to the room it has, whole.
class PictureView : public QWidget {
public:
    // The picture is held as given, and paintEvent only scales it when drawing.
    PictureView(const QImage& picture, QWidget* parent) : QWidget(parent), m_picture(picture) {
        setMinimumSize(240, 320);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    // The preferred size is half the picture, or 400 x 560 when there is none.
    QSize sizeHint() const override { return m_picture.isNull() ? QSize(400, 560) : m_picture.size() / 2; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().dark());
        if (m_picture.isNull()) {
            p.setPen(palette().color(QPalette::BrightText));
            p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Bu sonucun kâğıdı saklanmamış."));
            return;
        }
        // Fitted whole and centred: a 1000 x 1400 picture in a 500 x 500 view becomes 357 x 500,
        // placed 71 pixels from the left.
        const QSize size = m_picture.size().scaled(this->size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, m_picture);
    }

private:
    QImage m_picture;
};

// The question numbers over an answer line, one digit per question: the
// units of its number, tens marked by the digit under them.
QString ruler(int length) {
    // For example, 12 gives "123456789012".
    QString text;
    for (int q = 1; q <= length; ++q)
        text += QChar(u'0' + q % 10);
    return text;
}

} // namespace

SheetView::SheetView(const keptsheet::Kept& kept, const QStringList& keys, QWidget* parent)
    : QDialog(parent), m_kept(kept), m_picture(sheetview::drawReading(kept, keys)) {
    setObjectName(QStringLiteral("SheetView"));
    // The dialog deletes itself once closed, so no pointer to it may be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Okunan Kâğıt - %1").arg(kept.texts.SheetNumber));
    const reader::KindLayout& layout = reader::kindLayout(kept.kind);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

    auto* picture = new PictureView(m_picture, this);
    picture->setObjectName(QStringLiteral("Resim"));

    auto* form = new QFormLayout;
    m_number = new QLineEdit(kept.texts.SheetNumber, this);
    m_number->setObjectName(QStringLiteral("Numara"));
    // Only digits are accepted, up to one per number column: 5 columns give "[0-9]{0,5}".
    m_number->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(layout.number.columns.size())), m_number));
    form->addRow(QStringLiteral("Numara"), m_number);

    m_booklet = new QComboBox(this);
    m_booklet->setObjectName(QStringLiteral("Kitapcik"));
    // The empty first item stands for a booklet not read, so findText() on an empty reading
    // selects it.
    m_booklet->addItem(QString());
    for (const QChar letter : layout.bookletAlphabet)
        if (letter != u' ')
            m_booklet->addItem(QString(letter));
    m_booklet->addItem(QStringLiteral("*"));
    // A reading outside the list is appended and selected, so opening and saving leaves it as
    // read.
    const int booklet = m_booklet->findText(kept.texts.SheetBooklet);
    if (booklet < 0)
        m_booklet->addItem(kept.texts.SheetBooklet);
    m_booklet->setCurrentIndex(booklet < 0 ? m_booklet->count() - 1 : booklet);
    form->addRow(QStringLiteral("Kitapçık"), m_booklet);

    // A letter of the sheet, a space for a blank and "*" for a double mark.
    const QRegularExpression answer(
        QStringLiteral("[%1%2 *]*")
            .arg(QString(layout.answerAlphabet).remove(u' '), QString(layout.answerAlphabet).remove(u' ').toLower()));
    const QList<sheetview::AnswerText> texts = sheetview::answerTexts(kept.kind);
    for (int i = 0; i < texts.size(); ++i) {
        // One character per question: the number of blocks times the rows in each.
        const int length = int(texts.at(i).blocks.size()) * layout.answerRowCount;
        auto* numbers = new QLabel(ruler(length), this);
        numbers->setFont(fixed);
        numbers->setIndent(0);
        auto* edit = new QLineEdit(kept.texts.*texts.at(i).text, this);
        edit->setObjectName(QStringLiteral("Cevap%1").arg(i + 1));
        edit->setFont(fixed);
        edit->setMaxLength(length);
        // Every answer in sight, each under its question's digit.
        edit->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(QString(length + 2, u'W')) + 8);
        edit->setValidator(new QRegularExpressionValidator(answer, edit));
        edit->setToolTip(QStringLiteral("Her soru için bir harf; boş bırakılan soru için boşluk, çift işaret için *."));
        // textEdited comes only from typing, not from setText(), so upper-casing here does not
        // call itself again; the cursor is put back because setText() moves it to the end.
        connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
            const int at = edit->cursorPosition();
            edit->setText(text.toUpper());
            edit->setCursorPosition(at);
        });
        auto* column = new QVBoxLayout;
        column->setSpacing(0);
        column->addWidget(numbers);
        column->addWidget(edit);
        form->addRow(texts.at(i).caption, column);
        m_answers << edit;
    }

    // What the colours over the picture mean.
    auto* legend = new QVBoxLayout;
    legend->setSpacing(2);
    // The labels stay plain text and take their colour from the same constants drawReading() uses.
    for (const auto& [text, colour] :
         {std::pair{QStringLiteral("● okunan işaret"), sheetview::ReadColor},
          std::pair{QStringLiteral("○ anahtarın cevabı"), sheetview::KeyColor},
          std::pair{QStringLiteral("▌ çift işaret (satırın solunda)"), sheetview::DoubleColor},
          std::pair{QStringLiteral("▐ şüpheli okuma (satırın sağında)"), sheetview::DoubtColor}}) {
        auto* line = new QLabel(text, this);
        line->setTextFormat(Qt::PlainText);
        QPalette palette = line->palette();
        palette.setColor(QPalette::WindowText, colour);
        line->setPalette(palette);
        legend->addWidget(line);
    }

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* save = buttons->addButton(QStringLiteral("Kaydet"), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("Kaydet"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("Vazgeç"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Vazgec"));
    // Kaydet only asks: the window closes the view once the result is stored.
    connect(save, &QPushButton::clicked, this, &SheetView::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* side = new QVBoxLayout;
    side->addLayout(form);
    side->addLayout(legend);
    side->addStretch(1);
    side->addWidget(buttons);
    auto* layoutAll = new QHBoxLayout(this);
    layoutAll->addWidget(picture, 1);
    layoutAll->addLayout(side);
}

keptsheet::Kept SheetView::corrected() const {
    keptsheet::Kept kept = m_kept;
    const reader::KindLayout& layout = reader::kindLayout(kept.kind);
    // Going through a number drops leading zeros, so "00123" is stored as "123".
    kept.texts.SheetNumber = QString::number(m_number->text().toLongLong());
    // The empty item gives an empty booklet, and "*" a double mark.
    kept.texts.SheetBooklet = m_booklet->currentText();
    const QList<sheetview::AnswerText> texts = sheetview::answerTexts(kept.kind);
    for (int i = 0; i < texts.size(); ++i) {
        QString& text = kept.texts.*texts.at(i).text;
        const QString typed = m_answers.at(i)->text();
        // A session the sheet did not carry stays unread, not all blank.
        if (text.isEmpty() && typed.trimmed().isEmpty())
            continue;
        // Padded with spaces to the full length, so "AB" for 20 questions becomes "AB" and 18
        // blanks; maxLength keeps it from being longer.
        text = typed.leftJustified(int(texts.at(i).blocks.size()) * layout.answerRowCount, u' ');
    }
    return kept;
}

void SheetView::save() {
    // An empty number or all zeros parses to 0 and is refused, so saveRequested is never emitted
    // without a positive number.
    if (m_number->text().toLongLong() <= 0) {
        widgets::ShowMessage(this, QStringLiteral("Öğrencinin numarasını yazınız."), widgets::MessageKind::Warning);
        m_number->setFocus();
        return;
    }
    emit saveRequested();
}
