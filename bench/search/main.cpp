// A keystroke in the Choose tab's search field, until it is painted, in a whole-Bible profile
// against a project without takes.

#include "app/tab_shell.h"
#include "bench/harness/benchmark.h"
#include "bench/installed_app/installed_app.h"
#include "bench/profile/generated_profile.h"
#include "providers/selection/selection_store.h"
#include "screens/choose/passage_search_row.h"
#include "views/kit/kit_window.h"
#include "views/kit/overlays/page.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace orvel::bench {
namespace {

constexpr int rounds = 31;
constexpr int timeoutMs = 60'000;

/// The mean over typing a query and erasing it again. Its first letter opens most books.
Milliseconds keystrokeCost(QLineEdit& field) {
    const QByteArray keys = "e\bgenesis\b\b\b\b\b\b\b";
    PaintCounter paints;
    field.installEventFilter(&paints);
    const auto type = [&](char key) {
        const int before = paints.count;
        key == '\b' ? QTest::keyClick(&field, Qt::Key_Backspace) : QTest::keyClick(&field, key);
        // One pass of the window's painting takes in the field and the list.
        while (paints.count == before) {
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
    };
    return median(rounds,
                  [&] { return timeOf([&] { std::ranges::for_each(keys, type); }) / keys.size(); });
}

QList<Milliseconds> keystrokeCosts(ProfileSize size, const QList<DivisionType>& divisions) {
    const QTemporaryDir root;
    generateProfile(foldersIn(root.path()), size);
    InstalledApp install{foldersIn(root.path())};
    QCoro::waitFor(install.app.state.initialLoadComplete());
    install.app.ui.pages.setHome(new TabShell(install.app, stageTabs()));
    install.window->show();

    auto* field = install.window->findChild<PassageSearchRow*>()->findChild<QLineEdit*>();
    if (!QTest::qWaitForWindowExposed(install.window.get(), timeoutMs) ||
        !QTest::qWaitFor([field] { return field->isVisible(); }, timeoutMs)) {
        qFatal("The passages were not shown");
    }
    field->setFocus();
    QList<Milliseconds> costs;
    for (const DivisionType division : divisions) {
        install.app.state.selection().setDivisionType(division);
        QCoreApplication::processEvents();
        costs.append(keystrokeCost(*field));
    }
    return costs;
}

void run(Report& report) {
    // A project without takes has only its chapters to search.
    const Milliseconds baseline = keystrokeCosts({}, {DivisionType::chapter}).front();
    const QList divisions{DivisionType::chapter, DivisionType::project, DivisionType::recent};
    const QList<Milliseconds> costs = keystrokeCosts(wholeBible, divisions);
    for (qsizetype place = 0; place < divisions.size(); ++place) {
        report({.name = QStringLiteral("search/") + codeOf(divisions[place]),
                .measured = costs[place].count(),
                .baseline = baseline.count(),
                .limit = 3});
    }
}

} // namespace
} // namespace orvel::bench

int main(int argc, char** argv) {
    return orvel::bench::runBenchmark(argc, argv, {.widgets = true}, orvel::bench::run);
}
