/*
 * Runs the tests under a QCoreApplication, which is built after the environment and so destroyed
 * before it.
 */
#include "support/test_environment.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    const orvel::test::TestEnvironment environment(argc, argv);
    const QCoreApplication application(argc, argv);
    return environment.run();
}
