/*
 * Shows the lessons table in a one-column grid with a hand-built navigator. Its buttons call the
 * dataset's steps directly, and their enabled states follow the dataset's state, current row and
 * reset signals. Adding a lesson appends a row and opens its cell for typing. Every close of the
 * dialog goes through done, which posts a typed row or cancels an empty one, and keeps the dialog
 * open when the post fails.
 */
#include "records/derstan.h"

#include "ui_derstan.h"

#include <QHeaderView>

#include "schooldb/tdm.h"
#include "platform/widgets/messages.h"

TDersTan::TDersTan(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TDersTan>()) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("DersTan"));
    ui->RxDBGrid1->setDataSource(DM->DTDers);
    ui->RxDBGrid1->setColumns(
        {widgets::GridColumn::pixels(QStringLiteral("DersAdi"), 276, QStringLiteral("Ders Adı"))});
    ui->RxDBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);

    db::Dataset* lessons = DM->TDers;
    // Every button reports a refused step the way the grid does.
    auto run = [this, lessons](bool (db::Dataset::*step)()) {
        return [this, lessons, step] {
            if (!(lessons->*step)())
                widgets::ShowMessage(this, lessons->lastError(), widgets::MessageKind::Error);
        };
    };
    connect(ui->NavFirst, &QAbstractButton::clicked, this, run(&db::Dataset::First));
    connect(ui->NavPrior, &QAbstractButton::clicked, this, run(&db::Dataset::Prior));
    connect(ui->NavNext, &QAbstractButton::clicked, this, run(&db::Dataset::Next));
    connect(ui->NavLast, &QAbstractButton::clicked, this, run(&db::Dataset::Last));
    // A new lesson goes to the end of the list, where the teacher types it.
    connect(ui->NavInsert, &QAbstractButton::clicked, this, &TDersTan::addLesson);
    // The navigator deletes without asking.
    connect(ui->NavDelete, &QAbstractButton::clicked, this, run(&db::Dataset::Delete));
    connect(ui->NavEdit, &QAbstractButton::clicked, this, run(&db::Dataset::Edit));
    // The grid's open cell editor is finished before Post, so the text still being typed is part
    // of the posted row.
    connect(ui->NavPost, &QAbstractButton::clicked, this, [this, post = run(&db::Dataset::Post)] {
        ui->RxDBGrid1->finishEditing();
        post();
    });
    // Cancel is connected without run, so nothing is shown whatever it returns.
    connect(ui->NavCancel, &QAbstractButton::clicked, this, [lessons] { lessons->Cancel(); });
    connect(ui->NavRefresh, &QAbstractButton::clicked, this, run(&db::Dataset::Refresh));
    // All three signals can change what a button may do: the state switches between browse and
    // edit, the current row moves the first and last limits, and a reset changes the row count.
    connect(lessons, &db::Dataset::stateChanged, this, &TDersTan::updateNavigator);
    connect(lessons, &db::Dataset::currentRowChanged, this, &TDersTan::updateNavigator);
    connect(lessons, &db::Dataset::rowsReset, this, &TDersTan::updateNavigator);
    // Sets the first enabled states before any signal arrives. For an empty list, the queued
    // addLesson runs only once the event loop takes it, after the constructor has returned.
    updateNavigator();
    // An empty list starts with a row to type the first lesson into.
    if (lessons->Active() && lessons->RecordCount() == 0 && !lessons->isEditing())
        QMetaObject::invokeMethod(this, &TDersTan::addLesson, Qt::QueuedConnection);
}

// After Append, the dataset's current index is the new row. Column 0 is the grid's only column,
// the lesson name, and it is opened for editing at once. A failed Append leaves the grid as it
// was.
void TDersTan::addLesson() {
    db::Dataset* lessons = DM->TDers;
    if (!lessons->Append()) {
        widgets::ShowMessage(this, lessons->lastError(), widgets::MessageKind::Error);
        return;
    }
    const QModelIndex cell = ui->RxDBGrid1->model()->index(lessons->currentIndex(), 0);
    ui->RxDBGrid1->setFocus();
    ui->RxDBGrid1->setCurrentIndex(cell);
    ui->RxDBGrid1->edit(cell);
}

// QDialog's accept, reject and close all end in done. A failed Post returns before QDialog::done,
// so the dialog stays open with the row still there to fix.
void TDersTan::done(int result) {
    // A lesson typed and not yet saved is kept when the list closes; an empty
    // new row is dropped.
    db::Dataset* lessons = DM->TDers;
    ui->RxDBGrid1->finishEditing();
    if (lessons->isEditing()) {
        if (lessons->FieldByName(QStringLiteral("DersAdi"))->AsString().trimmed().isEmpty())
            lessons->Cancel();
        else if (!lessons->Post()) {
            widgets::ShowMessage(this, lessons->lastError(), widgets::MessageKind::Error);
            return;
        }
    }
    QDialog::done(result);
}

TDersTan::~TDersTan() {
    // Children going down after us must not call back into a half-destroyed window.
    for (auto* c : findChildren<QObject*>())
        c->disconnect(this);
}

// For example, with 5 lessons in browse on row 0, First and Prior are off and Next and Last are
// on; on row 4 it is the reverse. Row -1 keeps all four moves off. While a row is edited, only
// Post, Cancel, Insert and Refresh can be on.
void TDersTan::updateNavigator() {
    const db::Dataset* lessons = DM->TDers;
    const bool browsing = lessons->state() == db::Dataset::State::Browse;
    const bool editing = lessons->isEditing();
    const bool hasRow = lessons->RecordCount() > 0;
    const int row = lessons->currentIndex();
    ui->NavFirst->setEnabled(browsing && row > 0);
    ui->NavPrior->setEnabled(browsing && row > 0);
    ui->NavNext->setEnabled(browsing && row >= 0 && row < lessons->RecordCount() - 1);
    ui->NavLast->setEnabled(browsing && row >= 0 && row < lessons->RecordCount() - 1);
    ui->NavInsert->setEnabled(lessons->Active());
    ui->NavDelete->setEnabled(browsing && hasRow);
    ui->NavEdit->setEnabled(browsing && hasRow);
    ui->NavPost->setEnabled(editing);
    ui->NavCancel->setEnabled(editing);
    ui->NavRefresh->setEnabled(lessons->Active());
}
