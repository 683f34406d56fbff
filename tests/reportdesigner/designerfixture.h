#pragma once
// A small template for the designer tests, and a way to answer the modal
// boxes the designer opens.

#include "platform/report/report_template.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>

#include <functional>

// Page 1: a page header with a title, a data band over "Sorgu" with a name
// text and a filled box, a summary with a line. Page 2: one empty title band.
inline report::ReportTemplate smallTemplate() {
    using namespace report;
    ReportTemplate t;
    t.name = QStringLiteral("Deneme");
    t.script = QStringLiteral("function f(o) {}");
    Page& p = t.addPage();
    Band& head = p.addBand(BandType::PageHeader, QStringLiteral("PageHeader1"), 40);
    head.addText(QStringLiteral("Title"), {10, 5, 200, 20}, QStringLiteral("SINIF LİSTESİ")).font.setBold(true);
    Band& rows = p.addBand(BandType::MasterData, QStringLiteral("MasterData1"), 30);
    rows.dataset = QStringLiteral("Sorgu");
    rows.addText(QStringLiteral("Ad"), {0, 0, 150, 18}, QStringLiteral("[<Sorgu.\"Ad\">]"));
    ReportObject& box = rows.addShape(QStringLiteral("Box"), {300, 2, 60, 24}, ShapeKind::Rectangle);
    box.fillColor = QColor(255, 0, 0);
    box.lineWidth = 0;
    Band& sum = p.addBand(BandType::ReportSummary, QStringLiteral("Summary"), 20);
    sum.addLine(QStringLiteral("Rule"), {0, 10}, {300, 10});
    Page& second = t.addPage();
    second.addBand(BandType::ReportTitle, QStringLiteral("ReportTitle1"), 30);
    return t;
}

// Runs `act` on the next modal widget as soon as it shows (message box,
// preview): the test's step that opens it then returns.
inline void whenModal(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act, start = QApplication::activeModalWidget()] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w == start)
            return;
        timer->stop();
        timer->deleteLater();
        act(w);
    });
    timer->start();
}

// Answers the next message box with `button` and keeps its text.
inline void answerMessageBox(QMessageBox::StandardButton button, QString* text = nullptr) {
    whenModal([button, text](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) {
            if (auto* dialog = qobject_cast<QDialog*>(w))
                dialog->reject();
            return;
        }
        if (text)
            *text = box->text();
        if (QAbstractButton* b = box->button(button))
            b->click();
        else
            box->reject();
    });
}
