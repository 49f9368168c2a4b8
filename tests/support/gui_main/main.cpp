/*
 * Runs the tests under a QApplication. The lambda returns the result first, which destroys the
 * application and then the environment, and only then does endProcess receive it.
 */
#include "support/test_environment.h"
#include "utils/process_end.h"

#include <QApplication>

int main(int argc, char** argv) {
    orvel::endProcess([&] {
        const orvel::test::TestEnvironment environment(argc, argv);
        const QApplication application(argc, argv);
        return environment.run();
    }());
}
