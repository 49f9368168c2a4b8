#include "support/test_environment.h"

#include <QApplication>

int main(int argc, char** argv) {
    const orvel::test::TestEnvironment environment(argc, argv);
    const QApplication application(argc, argv);
    return environment.run();
}
