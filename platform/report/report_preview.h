#pragma once
// The modal preview of a prepared report: page navigation, zoom, find,
// printing through the system's print dialog (printer, page range, copies)
// and the export menu. The report's title names the window, the print job
// and the file an export suggests. The preview opens within the screen, and
// the print dialog stays on it.
//
// Controls (objectName): firstButton, previousButton, nextButton, lastButton,
// pageBox, pageCountLabel, zoomBox, findEdit, findButton, printButton,
// exportButton (menu of every registered exporter), closeButton, pageView.

#include "platform/report/prepared_report.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QPrinter;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;

namespace report {

// `path` with the exporter's file extension added when it has not got it (or
// one of its other spellings: .jpg for .jpeg, .htm for .html, .tif for .tiff).
QString withExtension(const QString& path, const QString& suffix);
// The report's title as a file name: characters no file name may hold become
// "-"; an empty title gives "Rapor".
QString fileNameOf(const QString& title);
// Asks where to save a file of format `caption` (extension `suffix`),
// offering `title` as its name; the path has its extension, and a file it
// would replace unasked has been agreed to. Empty when the user gave up.
QString chooseSavePath(QWidget* parent, const QString& caption, const QString& title, const QString& suffix);

// Asks the user how to print the report's pageCount pages: printer, page
// range, copies; sets them on `printer`. Returns false when the user cancels.
// By default it is the system's print dialog (Qt's).
using PrintDialogHook = std::function<bool(QPrinter& printer, int pageCount, QWidget* parent)>;
// Replaces the print dialog, for tests that print offscreen; an empty
// function brings the dialog back.
void setPrintDialogHook(PrintDialogHook hook);

class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit PreviewDialog(const PreparedReport& report, QWidget* parent = nullptr, const QString& title = {});
    ~PreviewDialog() override;

    int currentPage() const { return m_page; }
    double zoom() const { return m_zoom; }

public slots:
    void showPage(int index);
    void setZoom(double zoom);
    // Goes to the next page, after the current one and round again, whose
    // texts hold `text` (without regard to case); false when none does.
    bool find(const QString& text);
    // Writes the export to `path` and names the file written; false, with
    // the reason shown, when it could not be written.
    bool exportTo(const QString& exporterId, const QString& path);
    void print();

private:
    void chooseExport(const QString& exporterId);
    void render();

    const PreparedReport& m_report;
    QString m_title;
    int m_page = 0;
    double m_zoom = 1.0;
    QSpinBox* m_pageBox;
    QLabel* m_pageCount;
    QComboBox* m_zoomBox;
    QLineEdit* m_findEdit;
    QScrollArea* m_scroll;
    QLabel* m_view;
};

} // namespace report
