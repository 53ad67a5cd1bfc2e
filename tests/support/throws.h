#pragma once

// Whether running `work` throws an `Exception`. Qt Test's own QVERIFY_THROWS_EXCEPTION came with
// Qt 6.3, and the tests build on Qt 6.2 too. Another exception goes on to Qt Test, which fails the
// test with its text.
template <typename Exception, typename Work> bool throws(Work &&work) {
    try {
        work();
    } catch (const Exception &) {
        return true;
    }
    return false;
}
