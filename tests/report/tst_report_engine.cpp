#include "platform/report/report.h"
#include "platform/report/report_dataset.h"
#include <QtTest>
class TstReportEngine : public QObject { Q_OBJECT
private slots:
    void smoke() {}
};
QTEST_MAIN(TstReportEngine)
#include "tst_report_engine.moc"
