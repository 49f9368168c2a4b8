// What scripts/soak runs on each of its virtual desktops.

#include "soak/monkey_run.h"
#include "soak/round.h"
#include "support/test_environment.h"
#include "utils/literals.h"

#include <QApplication>
#include <QThreadPool>

#include <clocale>
#include <iostream>

namespace orvel::test {
namespace {

int run(const QStringList& arguments) {
    const QString command = arguments.value(0);
    if (command == u"monkey" && arguments.size() == 3) {
        runMonkey(std::chrono::seconds(arguments[1].toInt()), arguments[2].toUInt());
    } else if (command == u"round" && arguments.size() == 3) {
        runRound(arguments[1], arguments[2].toUInt());
    } else if (command == u"audit" && arguments.size() == 2) {
        runLastAudit(arguments[1]);
    } else {
        std::cerr << "usage: soak monkey SECONDS SEED | round FOLDER SEED | audit FOLDER\n";
        return 2;
    }
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}

} // namespace
} // namespace orvel::test

int main(int argc, char** argv) {
    const orvel::test::TestEnvironment environment(argc, argv);
    const QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    try {
        return orvel::test::run(QApplication::arguments().mid(1));
    } catch (const std::exception& error) {
        std::cout << "FAULT " << error.what() << std::endl;
        return 1;
    }
}
