/*
 * Tracks, per shared table, the filter it had before this object first touched it and the filter
 * this object last left on it. restore reapplies each earlier filter only where the table still
 * shows what was set here, then forgets every entry.
 */
#include "platform/widgets/sharedfilters.h"

#include <algorithm>

namespace widgets {

namespace {

bool applyFilter(db::Dataset& table, const QString& filter, bool filtered) {
    // Filtering goes off before the text changes, and comes back on only when asked.
    table.setFiltered(false);
    if (!table.setFilter(filter))
        return false;
    // False when the text is rejected or filtering cannot be turned on; a rejected text leaves the
    // table unfiltered.
    return !filtered || table.setFiltered(true);
}

} // namespace

bool SharedFilters::set(db::Dataset& table, const QString& filter) {
    auto entry = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.table == &table; });
    if (entry == m_entries.end()) {
        m_entries.append({&table, table.Filter(), table.Filtered(), {}, false});
        entry = m_entries.end() - 1;
    }
    const bool ok = applyFilter(table, filter, !filter.isEmpty());
    // Read back from the table even after a failure, so restore compares against what is really
    // there.
    entry->filterSet = table.Filter();
    entry->filteredSet = table.Filtered();
    return ok;
}

void SharedFilters::restore() {
    for (const Entry& e : std::as_const(m_entries)) {
        // A destroyed table, or one changed since, is skipped.
        if (!e.table || e.table->Filter() != e.filterSet || e.table->Filtered() != e.filteredSet)
            continue;
        applyFilter(*e.table, e.filterBefore, e.filteredBefore);
    }
    m_entries.clear();
}

} // namespace widgets
