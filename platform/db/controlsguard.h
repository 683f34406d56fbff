#pragma once

#include "platform/db/dataset.h"

namespace db {

// Keeps a dataset's controls silent for as long as the guard lives and lets
// them reload once when it goes, whichever way the scope is left.
class ControlsGuard {
public:
    explicit ControlsGuard(Dataset& dataset) : m_dataset(dataset) { m_dataset.DisableControls(); }
    ~ControlsGuard() { m_dataset.EnableControls(); }
    ControlsGuard(const ControlsGuard&) = delete;
    ControlsGuard& operator=(const ControlsGuard&) = delete;

private:
    Dataset& m_dataset;
};

} // namespace db
