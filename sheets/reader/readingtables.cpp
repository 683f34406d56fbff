/*
 * Builds the three kinds' layouts once, as function-local statics on the first call, and returns a
 * reference to the one asked for that stays valid for the program's life. Every table shares the
 * number columns and digit pitch, and sets its own ratio band, frame, session and booklet rows and
 * answer blocks.
 */
#include "sheets/reader/readingtables.h"

namespace reader {

namespace {

// X of the four number columns, common to every kind; the session and booklet rows use them too.
const QList<double> numberColumns{31.77, 47.65, 63.90, 80.91};
// Rows from firstRow: digit 9 lies at +144, and row(10) at +160, where codedMarkPlace looks and
// sessionRow lies.
constexpr double digitPitch = 16;

} // namespace

const KindLayout& kindLayout(SheetKind kind) {
    // KTT: 322.39 / 336.76 ≈ 0.957, inside 0.9..0.99; sessionRow 0 means no session marker; two
    // five-letter blocks of 20 rows.
    static const KindLayout ktt{SheetKind::KTT,
                                0.9,
                                0.99,
                                {322.39, 336.76},
                                {numberColumns, 16.72, digitPitch, 10},
                                0,
                                QString(),
                                320.22,
                                QStringLiteral("ABCD"),
                                {{{128.62, 144.50, 160.37, 176.24, 192.87}, 16.72, 15.973, 20},
                                 {{240.87, 256.75, 273.00, 289.25, 305.13}, 16.72, 15.973, 20}},
                                20,
                                QStringLiteral("ABCDE")};
    // SBS: 510.24 / 415.75 ≈ 1.227, inside 1.185..1.36; "1  2" and "A  B" read marks only in the
    // first and fourth columns.
    static const KindLayout sbs{SheetKind::SBS,
                                1.185,
                                1.36,
                                {510.24, 415.75},
                                {numberColumns, 15.21, digitPitch, 10},
                                15.21 + 10 * digitPitch,
                                QStringLiteral("1  2"),
                                398.04,
                                QStringLiteral("A  B"),
                                {{{128.66, 144.53, 160.41, 176.28}, 15.21, 15.951, 25},
                                 {{208.06, 223.94, 239.81, 255.69}, 15.21, 15.951, 25},
                                 {{287.43, 303.31, 319.18, 335.06}, 15.21, 15.951, 25},
                                 {{366.74, 382.61, 398.49, 414.36}, 15.03, 15.951, 25},
                                 {{445.86, 461.74, 477.61, 493.49}, 15.03, 15.951, 25}},
                                25,
                                QStringLiteral("ABCD")};
    // LGS: 510.24 / 442.58 ≈ 1.153; the last block prints 15 rows but is read as 25.
    static const KindLayout lgs{SheetKind::LGS,
                                1.1,
                                1.26,
                                {510.24, 442.58},
                                {numberColumns, 15.59, digitPitch, 10},
                                15.59 + 10 * digitPitch,
                                QStringLiteral("1  2"),
                                430.17,
                                QStringLiteral("A  B"),
                                {{{128.66, 144.53, 160.41, 176.28}, 15.59, 15.95, 25},
                                 {{208.00, 223.87, 239.74, 255.62}, 15.59, 15.95, 25},
                                 {{366.77, 382.64, 398.52, 414.39}, 15.59, 15.95, 25},
                                 {{446.10, 461.98, 477.85, 493.72}, 15.59, 15.95, 15}},
                                25,
                                QStringLiteral("ABCD")};
    switch (kind) {
    case SheetKind::KTT:
        return ktt;
    case SheetKind::SBS:
        return sbs;
    case SheetKind::LGS:
        break;
    }
    // Anything not KTT or SBS gets the LGS table, so every path returns a reference.
    return lgs;
}

} // namespace reader
