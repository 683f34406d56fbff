#pragma once

#include <QElapsedTimer>
#include <QString>

class TDM;

// What the school-sized benchmarks share: a data module on a folder of its
// own, filled by plain SQL as a school's database would be, and the figures
// they print.
namespace benchdata {

// Peak resident memory of this process so far, in megabytes.
double peakRssMb();
// Runs statements on the module's database in one transaction; stops the
// program with the reason when one fails.
void exec(TDM& dm, const QStringList& statements);
// Milliseconds since the timer started, with a fraction.
double ms(const QElapsedTimer& timer);

} // namespace benchdata
