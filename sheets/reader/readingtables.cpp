#include "sheets/reader/readingtables.h"

namespace reader {

namespace {

const QList<double> kttNumberColumns{7.954166667, 13.16816667, 18.38233333, 23.396};

const QList<double> kttRows{2.685333333, 7.608666667, 12.468,     17.45516667, 22.3785,
                            27.36583333, 32.2895,     37.27683333, 42.136,     47.123,
                            52.046,      56.9695,     61.829,      66.7525,    71.7398333,
                            76.599,      81.58633333, 86.57366667, 91.561,     96.54833333};

// The SBS-TEOG and LGS sheets share their columns.
const QList<double> wideNumberColumns{5.0, 8.1, 11.19, 14.29};
const QList<QList<double>> wideAnswerColumns{{24.05, 27.14, 30.48, 33.57},
                                             {40.0, 43.1, 46.19, 49.52},
                                             {55.95, 59.05, 62.38, 65.48},
                                             {72.14, 75.24, 78.57, 81.67},
                                             {88.1, 91.19, 94.52, 97.62}};

const QList<double> sbsRows{2.07,  5.92,  10.06, 13.91, 17.75, 21.6,  25.74, 29.59, 33.43,
                            37.57, 41.42, 45.56, 49.7,  53.25, 57.4,  61.24, 65.38, 69.23,
                            73.37, 77.22, 81.36, 85.5,  89.05, 92.9,  97.04};

const QList<double> lgsRows{2.15,  6.22,  9.96,  13.63, 17.23, 20.52, 23.8,  27.7,  31.42,
                            35.16, 39.0,  42.15, 45.98, 49.98, 53.32, 57.14, 60.78, 64.56,
                            68.0,  71.6,  75.69, 79.12, 83.6,  87.44, 91.35, 95.38, 98.75};

} // namespace

const KindLayout &kindLayout(SheetKind kind)
{
    static const KindLayout ktt{SheetKind::KTT,
                                0.9,
                                0.99,
                                kttNumberColumns,
                                {{38.904, 44.1185, 49.3325, 54.41183333, 59.76016667},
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
