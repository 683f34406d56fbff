#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include "platform/db/dataset.h"

namespace widgets {

// The filters one window sets on the data module's shared tables. The window
// sets them through here and calls restore() when it closes, so that no other
// window goes on reading through them.
class SharedFilters {
public:
    // Sets a filter in three steps: filtering off, the new text, filtering on;
    // an empty text leaves the table unfiltered. The first call for a table
    // remembers the filter it had before. False when the text is not valid.
    bool set(db::Dataset& table, const QString& filter);

    // Puts back the filter each table had before this window's first change.
    // A table whose filter another window has changed since is left to it.
    void restore();

private:
    struct Entry {
        QPointer<db::Dataset> table;
        QString filterBefore;
        bool filteredBefore = false;
        QString filterSet;
        bool filteredSet = false;
    };
    QList<Entry> m_entries;
};

} // namespace widgets
