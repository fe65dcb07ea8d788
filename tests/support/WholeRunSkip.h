#pragma once

// For a test program whose whole run needs what a machine may lack (root, a tool, a
// network namespace). QTest ends a run whose every case was skipped with 0, which ctest
// counts as passed; such a program exits with ctest's skip code instead, having printed
// why. Its test is added with vexlo_add_test(... SKIPPABLE), which tells ctest that code.
//
//   void initTestCase() { if (!ready) VEXLO_SKIP_WHOLE_RUN(reason); }
//   VEXLO_SKIPPABLE_TEST_MAIN(TestClass)        in place of QTEST_MAIN

#include <QApplication>
#include <QString>
#include <QTest>

namespace whole_run {

// SKIP_RETURN_CODE of the tests added SKIPPABLE.
constexpr int skippedExitCode = 77;

inline QString& skipReason()
{
    static QString reason;
    return reason;
}

// QTest's exit code is its count of failed cases: a run that failed nothing but could not
// be made is skipped, and a count that happens to equal the skip code still fails.
inline int exitCode(int failures)
{
    if (failures == 0)
        return skipReason().isEmpty() ? 0 : skippedExitCode;
    return failures == skippedExitCode ? failures + 1 : failures;
}

} // namespace whole_run

#define VEXLO_SKIP_WHOLE_RUN(reason)                                 \
    do {                                                             \
        whole_run::skipReason() = (reason);                          \
        QSKIP(qPrintable(whole_run::skipReason()));                  \
    } while (false)

// QTEST_MAIN for a widgets test, with the exit code above.
#define VEXLO_SKIPPABLE_TEST_MAIN(TestObject)                        \
    int main(int argc, char* argv[])                                 \
    {                                                                \
        QApplication app(argc, argv);                                \
        app.setAttribute(Qt::AA_Use96Dpi, true);                     \
        TestObject tc;                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                   \
        return whole_run::exitCode(QTest::qExec(&tc, argc, argv));   \
    }
