// Opening the key terms screen must cost about the same for a large glossary as for a small one.

#include "bench/harness/benchmark.h"
#include "bench/profile/generated_profile.h"
#include "providers/identities/identity_store.h"
#include "support/app/test_app.h"
#include "support/waiting.h"
#include "views/context/navigator.h"
#include "views/key_terms/term_list_view.h"

#include <QApplication>

namespace orvel::bench {
namespace {

constexpr int rounds = 31;

/// Notices when a list of terms has been drawn.
class PaintWatcher final : public QObject {
public:
    PaintWatcher() { qApp->installEventFilter(this); }

    [[nodiscard]] int paintedRowCount() const { return _rowCount; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            if (const auto* list = qobject_cast<TermListView*>(watched->parent())) {
                _rowCount = list->model()->rowCount();
            }
        }
        return false;
    }

private:
    int _rowCount = 0;
};

/// From the request until the list is on the screen.
Milliseconds openingCost(int termCount) {
    test::TestApp app({.install = test::Install::withIdentity});
    const QString author = app.state().identities().localFingerprint();
    app.stop();
    generateProfile(app.profile.folders(), {.keyTerms = termCount}, author);
    app.start();

    return median(rounds, [&] {
        const PaintWatcher watcher;
        const Milliseconds cost = timeOf([&] {
            app.context().navigator.showProjectKeyTerms();
            const QDeadlineTimer deadline(test::patience);
            while (watcher.paintedRowCount() < termCount) {
                if (deadline.hasExpired()) {
                    throw std::runtime_error("The terms never showed");
                }
                QCoreApplication::processEvents();
            }
        });
        app->goBack();
        app->settle();
        return cost;
    });
}

} // namespace
} // namespace orvel::bench

int main(int argc, char** argv) {
    using namespace orvel::bench;
    const QApplication application(argc, argv);
    const bool met = report({.name = QStringLiteral("glossary"),
                             .measured = openingCost(2'000).count(),
                             .baseline = openingCost(20).count(),
                             .limit = 3});
    return met ? 0 : 1;
}
