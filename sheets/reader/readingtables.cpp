#include "sheets/reader/readingtables.h"

namespace reader {

namespace {

const QList<double> kttNumberColumns{8.58, 13.74, 19.03, 24.55};

const QList<double> kttRows{3.53, 8.49, 13.45, 18.41, 23.37, 28.33, 33.29, 38.25, 43.21, 48.17, 53.13, 58.09, 63.05, 68.01, 72.97, 77.93, 82.89, 87.85, 92.81, 97.77};

// The SBS-TEOG and LGS sheets share their columns.
const QList<double> wideNumberColumns{5.33, 8.53, 11.81, 15.25};
const QList<QList<double>> wideAnswerColumns{{24.88, 28.08, 31.29, 34.49},
                                             {40.91, 44.11, 47.31, 50.52},
                                             {56.92, 60.13, 63.33, 66.54},
                                             {72.93, 76.13, 79.34, 82.54},
                                             {88.9, 92.1, 95.31, 98.51}};

const QList<double> sbsRows{2.45, 6.43, 10.41, 14.39, 18.36, 22.34, 26.32, 30.3, 34.28, 38.25, 42.23, 46.21, 50.19, 54.16, 58.14, 62.12, 66.1, 70.07, 74.05, 78.03, 82.01, 85.99, 89.96, 93.94, 97.92};

const QList<double> lgsRows{2.15, 6.22, 9.96, 13.63, 17.23, 21.03, 24.76, 28.49, 32.21, 35.94, 39.67, 43.4, 47.13, 50.85, 54.58, 58.31, 62.04, 65.77, 69.49, 73.22, 76.95, 80.68, 84.41, 88.13, 91.86, 95.38, 99.29};

} // namespace

const KindLayout &kindLayout(SheetKind kind)
{
    static const KindLayout ktt{SheetKind::KTT,
                                0.9,
                                0.99,
                                kttNumberColumns,
                                {{40.06, 45.22, 50.38, 55.54, 60.95},
                                 {76.55, 81.71, 86.99, 92.27, 97.43}},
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
