/*
 * Builds the SBS-TEOG definition list on the shared class-exam list with this window's class
 * combo, grid and three buttons; definitions open in a TSBSSnvAlt editor.
 */
#include "records/sbssnv.h"

#include "ui_sbssnv.h"

#include "records/sbssnvalt.h"

TSBSSnv::TSBSSnv(QWidget* parent) : ClassExamList(SbsExamKind(), parent), ui(std::make_unique<Ui::TSBSSnv>()) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("SBSSnv"));
    setUpList(ui->SinifCombo, ui->RzDBGrid1, ui->RzBitBtn1, ui->RzBitBtn2, ui->RzBitBtn3);
    ui->Image3->setImage(style()->standardIcon(QStyle::SP_DialogCloseButton).pixmap(32).toImage());
    // A click on the close picture closes the window.
    connect(ui->Image3, &widgets::PictureBox::clicked, this, &TSBSSnv::Image3Click);
}

TSBSSnv::~TSBSSnv() {
    // Children going down after us must not call back into a half-destroyed window.
    for (auto* c : findChildren<QObject*>())
        c->disconnect(this);
}

void TSBSSnv::Image3Click() { close(); }

ClassExamEditor* TSBSSnv::createEditor() { return new TSBSSnvAlt; }
