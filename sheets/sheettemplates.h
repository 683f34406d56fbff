#pragma once

#include "platform/report/report.h"
#include "platform/report/report_template.h"
#include "sheets/reader/readingtables.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <array>

// The printed answer sheets: nine kinds, each as a blank template and as a
// template coded per student, built from one description per kind. The
// bubbles lie where the reader looks for them (sheets/reader/readingtables);
// all positions are design units (1/96 inch) from the top-left corner of the
// sheet's thick frame.
namespace sheets {

enum class SheetChoice { ABCDE, ABCD, ABC, SBS, TEOG1, TEOG2, LGS, LGS1, LGS2 };

enum class SheetFamily { Questions40, SbsTeog, Lgs };

// The kind the reader is told to read a printed family of sheets as.
constexpr reader::SheetKind readerKindOf(SheetFamily family) {
    switch (family) {
    case SheetFamily::Questions40:
        return reader::SheetKind::KTT;
    case SheetFamily::SbsTeog:
        return reader::SheetKind::SBS;
    case SheetFamily::Lgs:
        break;
    }
    return reader::SheetKind::LGS;
}

// The user name of the student dataset that the coded templates print.
inline const QString codedDatasetName = QStringLiteral("frxDBDataset1");
// The mark that tells a coded sheet from a blank one: the second number
// column's filled bubble under digit 9 (sheets/reader reads it there).
inline const QString codedMarkName = QStringLiteral("Kodlu");

struct AnswerBlock {
    QList<double> columns; // x of the letter columns, A first
    double firstRow;       // y of the first question
    double pitch;
    int rows;
    int firstQuestion; // number printed beside the first row
};

struct SheetText {
    QString name;
    QRectF rect; // from the frame's top-left corner
    QString text;
    int rotation = 0;
    double pointSize = 7;
    bool bold = false;
    Qt::Alignment alignment = Qt::AlignCenter;
};

struct SheetDescription {
    SheetChoice choice;
    QString radioName; // objectName of the window's radio button
    QString caption;
    QString blankName;
    QString codedName;
    SheetFamily family;
    QSizeF frame;
    QList<double> numberColumns;
    double digitTop; // y of digit 0; digit d lies at digitTop + 16 d
    QList<AnswerBlock> blocks;
    QString letters;           // answer letters of every block
    QList<int> bookletColumns; // number columns (0-based) of the booklet bubbles
    QString bookletLetters;
    double bookletRow;
    int sessionColumn; // -1: no session mark; else its number column
    QList<SheetText> captions;
    QRectF studentBlock;  // the quarter-turned name and class block
    bool spacedClassLine; // blank sheets: "Sınıf  Şube  Öğrenci No" without slashes
    bool lgsRules;        // rules around the student block in the left column

    // Page arrangement: margins in mm, band heights and frames in units.
    double topMargin;
    double bottomMargin;
    double blankBandHeight;
    QList<QPointF> blankFrames;
    double codedBandHeight;
    int codedColumns;
    double codedColumnWidth; // 0: the whole printable width
    QPointF codedFrame;
    double markBase; // top of the number mark on digit 0, band units
};

const QList<SheetDescription>& sheetDescriptions();
const SheetDescription& sheetDescription(SheetChoice choice);

// The blank or the coded template of a kind.
report::ReportTemplate buildSheetTemplate(const SheetDescription& sheet, bool coded);

// Where a number goes in the four number columns: the digit of each column,
// left to right. A number from 0 to 9999 is written with leading zeros, a
// digit in every column, so that a digit the reader loses can never leave a
// shorter number that another student has. Any other text (empty, not a
// number, negative, or more than four digits, which would take another
// student's number) cannot be coded: ok is false and no column is marked.
struct CodedNumber {
    bool ok = false;
    std::array<QChar, 4> digits{};
};
CodedNumber codedNumber(const QString& number);

// Marks the student number on a coded sheet: bound as the report's
// before-print handler, it places the filled marks No2..No5 over the digits
// of the current student and writes the digits into the boxes L2..L5. A
// student whose number cannot be coded gets a sheet without number marks
// and without the coded mark, to be marked by hand; their numbers are
// collected in uncoded().
class CodedNumberPrinter {
public:
    CodedNumberPrinter(report::Report& report, double markBase);

    void beforePrint(report::ReportObject& sender);
    // The numbers (as text, possibly empty) of the students printed uncoded.
    QStringList uncoded() const { return m_uncoded; }

private:
    // The current student's number, as text; empty for an empty field.
    QString currentNumber() const;

    report::Report& m_report;
    double m_markBase;
    QStringList m_uncoded;
};

// The number column (0-3) a mark or box name stands for, or -1.
int markColumn(const QString& objectName);

} // namespace sheets
