/*
 * Reads an SmsAccount from the table's current row; a column the table lacks gives an empty value,
 * and an empty GID maps to NetGsm.
 */
#include "sms/smsaccount.h"

#include "platform/db/table.h"

namespace {

QString text(const db::Table* table, const char* field) {
    const db::Field* f = table->field(QString::fromLatin1(field));
    return f ? f->AsString() : QString();
}

} // namespace

SmsAccount StoredSmsAccount(const db::Table* user) {
    SmsAccount account;
    account.gateway = GatewayOf(text(user, "GID"));
    account.user = text(user, "KAD");
    account.password = text(user, "SIFRE");
    account.title = text(user, "BASLIK");
    account.host = text(user, "SUNUCU");
    return account;
}
