#include "sheets/reader/readingtables.h"

namespace reader {

namespace {

// The entries put the grid on the printed bubble centres (sheets/sheettemplates)
// of a sheet seen at about one pixel per design unit; the frame box lies some
// seven pixels inside the outer edges of the frame lines, so a sheet seen much
// larger or smaller drifts by a few pixels towards the box's edges.
const QList<double> kttNumberColumns{8.58, 13.74, 19.03, 24.38};

const QList<double> kttRows{3.53,  8.49,  13.45, 18.41, 23.21, 28.11, 33.02, 37.92, 42.82, 47.73,
                            52.63, 57.53, 62.44, 67.34, 72.24, 77.15, 82.05, 86.95, 91.86, 96.76};

// The SBS-TEOG and LGS sheets share their columns.
const QList<double> wideNumberColumns{5.33, 8.53, 11.81, 15.25};
const QList<QList<double>> wideAnswerColumns{{24.88, 28.08, 31.13, 34.31},
                                             {40.67, 43.85, 47.03, 50.21},
                                             {56.57, 59.75, 62.93, 66.11},
                                             {72.46, 75.64, 78.82, 82.0},
                                             {88.31, 91.49, 94.67, 97.85}};

const QList<double> sbsRows{2.45,  6.43, 10.41, 14.39, 18.36, 22.34, 26.32, 30.11, 34.05, 37.99, 41.93, 45.87, 49.81,
                            53.75, 57.7, 61.64, 65.58, 69.52, 73.46, 77.4,  81.34, 85.28, 89.22, 93.16, 97.11};

const QList<double> lgsRows{2.45,  6.22,  9.96,  13.63, 17.23, 21.03, 24.76, 28.32, 32.02,
                            35.72, 39.41, 43.11, 46.8,  50.5,  54.19, 57.89, 61.59, 65.28,
                            68.98, 72.67, 76.37, 80.06, 83.76, 87.46, 91.15, 95.38, 98.51};

} // namespace

const KindLayout& kindLayout(SheetKind kind) {
    static const KindLayout ktt{SheetKind::KTT,
                                0.9,
                                0.99,
                                kttNumberColumns,
                                {{39.7, 44.8, 49.9, 54.99, 60.33}, {75.75, 80.85, 86.07, 91.28, 96.38}},
                                kttRows,
                                10,
                                0,
                                QString(),
                                20,
                                QStringLiteral("ABCD"),
                                20,
                                QStringLiteral("ABCDE")};
    static const KindLayout sbs{SheetKind::SBS,
                                1.185,
                                1.36,
                                wideNumberColumns,
                                wideAnswerColumns,
                                sbsRows,
                                10,
                                11,
                                QStringLiteral("1  2"),
                                25,
                                QStringLiteral("A  B"),
                                25,
                                QStringLiteral("ABCD")};
    static const KindLayout lgs{SheetKind::LGS,
                                1.1,
                                1.26,
                                wideNumberColumns,
                                wideAnswerColumns,
                                lgsRows,
                                10,
                                11,
                                QStringLiteral("1  2"),
                                27,
                                QStringLiteral("A  B"),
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
    return lgs;
}

} // namespace reader
