/*
 * Builds the LGS definition list on the shared class-exam list, giving it this window's class
 * combo, grid and three buttons, and opens each definition in a TLgsSnvAlt editor.
 */
#include "records/lgssnv.h"

#include "ui_lgssnv.h"

#include "records/lgssnvalt.h"

TLgsSnv::TLgsSnv(QWidget* parent) : ClassExamList(LgsExamKind(), parent), ui(std::make_unique<Ui::TLgsSnv>()) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("LgsSnv"));
    setUpList(ui->SinifCombo, ui->RzDBGrid1, ui->RzBitBtn1, ui->RzBitBtn2, ui->RzBitBtn3);
    // RzToolButton1 closes the window through RzToolButton5Click.
    connect(ui->RzToolButton1, &QAbstractButton::clicked, this, &TLgsSnv::RzToolButton5Click);
}

TLgsSnv::~TLgsSnv() {
    // Children going down after us must not call back into a half-destroyed window.
    for (auto* c : findChildren<QObject*>())
        c->disconnect(this);
}

void TLgsSnv::RzToolButton5Click() { close(); }

ClassExamEditor* TLgsSnv::createEditor() { return new TLgsSnvAlt; }
