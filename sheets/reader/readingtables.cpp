#include "sheets/reader/readingtables.h"

namespace reader {

namespace {

const QList<double> kttNumberColumns{8.9, 13.95, 19.13, 24.54};

const QList<double> kttRows{3.92,  8.79,  13.65, 18.51,       23.38,       28.24,  33.1,
                            37.97, 42.83, 47.7,  52.56,       57.42,       62.29,  67.15,
                            72.01, 76.88, 81.58633333, 86.57366667, 91.561, 96.54833333};

// The SBS-TEOG and LGS sheets share their columns.
const QList<double> wideNumberColumns{5.57, 8.73, 11.97, 15.36};
const QList<QList<double>> wideAnswerColumns{{24.87, 28.03, 31.2, 34.36},
                                             {40.69, 43.85, 47.02, 50.18},
                                             {56.5, 59.67, 62.83, 65.99},
                                             {72.14, 75.24, 78.57, 81.67},
                                             {88.1, 91.19, 94.52, 97.62}};

const QList<double> sbsRows{2.79,  6.71,  10.62, 14.54, 18.45, 22.37, 26.28, 30.2,  34.11,
                            38.03, 41.94, 45.86, 49.7,  53.69, 57.4,  61.52, 65.38, 69.23,
                            73.37, 77.22, 81.1,  85.01, 89.05, 92.9,  96.76};

const QList<double> lgsRows{2.71,  6.22,  9.96,  13.63, 17.23, 21.07, 24.75, 28.42, 32.09,
                            35.76, 39.44, 43.11, 46.78, 50.46, 54.13, 57.8,  61.48, 65.15,
                            68.82, 72.49, 76.17, 79.84, 83.6,  87.44, 90.86, 95.38, 98.18};

} // namespace

const KindLayout &kindLayout(SheetKind kind)
{
    static const KindLayout ktt{SheetKind::KTT,
                                0.9,
                                0.99,
                                kttNumberColumns,
                                {{39.73, 44.79, 49.84, 54.9, 60.19},
                                 {75.4685, 80.6825, 85.69616667, 90.90983333, 96.12416667}},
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
