#pragma once

#include "sms/smsgateway.h"

namespace db {
class Table;
}

// The account of the current row of the SMS account table (GID, KAD, SIFRE,
// BASLIK, and the optional SUNUCU host of a gateway that has moved).
SmsAccount StoredSmsAccount(const db::Table* user);
