#pragma once

#include <QTest>

// Declares the test's fixture `Fixture` as f and leaves the test function
// when setting it up failed.
#define FIXTURE(f)                                                                                                     \
    Fixture f;                                                                                                         \
    if (QTest::currentTestFailed())                                                                                    \
    return
