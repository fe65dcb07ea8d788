/*
 * Runs three test classes in one QApplication. Each run returns its count of failed tests, and the
 * process exits with 1 if any class had a failure.
 */
#include "DesignFaces.h"

#include <QApplication>
#include <QtTest>

int runWindowTests(int argc, char** argv);
int runHelpTextTests(int argc, char** argv);
int runMessageBoxTests(int argc, char** argv);

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // Closing the last test window must not end the run.
    QApplication::setQuitOnLastWindowClosed(false);
    requireDesignFaces();
    int failures = 0;
    failures += runWindowTests(argc, argv);
    failures += runHelpTextTests(argc, argv);
    failures += runMessageBoxTests(argc, argv);
    return failures == 0 ? 0 : 1;
}
