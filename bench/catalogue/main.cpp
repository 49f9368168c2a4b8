// The Get Content page with a catalogue of thousands of entries against one of fifty: opening it
// until its list is painted, one keystroke in its search until the window has painted all it
// changed, and the longest frame while its rows scroll by; and a keystroke and a scrolled frame
// where every name is thousands of letters long.

#include "bench/harness/benchmark.h"
#include "bench/installed_app/installed_app.h"
#include "bench/profile/generated_profile.h"
#include "providers/packaged_data/sensitive_asset_format.h"
#include "screens/get_content/content_list.h"
#include "screens/get_content/get_content_screen.h"
#include "services/get_content/get_content_controller.h"
#include "support/content/content_catalogue_server.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "views/kit/kit_window.h"
#include "views/kit/lists/list_view.h"
#include "views/kit/overlays/page.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

namespace orvel::bench {
namespace {

constexpr int rounds = 15;
constexpr int timeoutMs = 60'000;

void waitForPaint(const PaintCounter& paints, int before) {
    QElapsedTimer waited;
    waited.start();
    while (paints.count == before && waited.elapsed() < timeoutMs) {
        QCoreApplication::processEvents();
    }
}

/// The time on `timer` when the last paint that a change caused had ended: the first paint, and
/// any that work it left queued causes, such as a list's delayed layout and the repaint of its
/// rows, until the event loop has nothing more to do.
Milliseconds lastPaintAfter(const PaintCounter& paints, int before, const QElapsedTimer& timer) {
    waitForPaint(paints, before);
    Milliseconds last(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    for (int quiet = 0; quiet < 3;) {
        const int seen = paints.count;
        QCoreApplication::processEvents();
        if (paints.count != seen) {
            last = Milliseconds(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return last;
}

struct Figures {
    Milliseconds open{};
    Milliseconds keystroke{};
    Milliseconds longestScrollFrame{};
};

Figures measure(const test::CatalogueShape& shape) {
    const QTemporaryDir root;
    InstalledApp install{foldersIn(root.path())};
    writeFileDurably(install.folders.orvelApplicationSupportDirectory() +
                         QStringLiteral("/catalog_cache.enc"),
                     encryptSensitiveAsset(QString::fromUtf8(
                         test::madeUpCatalogue(shape, QStringLiteral("https://content.test")))));
    QCoro::waitFor(install.app.state.initialLoadComplete());
    install.app.ui.pages.setHome(new QWidget());
    install.window->resize(1100, 760);
    install.window->show();
    if (!QTest::qWaitForWindowExposed(install.window.get(), timeoutMs)) {
        qFatal("The window was not shown");
    }

    Figures figures;
    // Every opening makes its own catalogue service, which reads the cached catalogue again.
    figures.open = median(rounds, [&] {
        QElapsedTimer timer;
        timer.start();
        auto& screen = GetContentScreen::push(install.app.getContent, {});
        ListView& list = screen.list().view();
        PaintCounter paints;
        list.viewport()->installEventFilter(&paints);
        while (screen.controller().isLoading() || !list.isVisible()) {
            QCoreApplication::processEvents();
        }
        waitForPaint(paints, 0);
        const Milliseconds took(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        list.viewport()->removeEventFilter(&paints);
        install.app.ui.pages.returnHome();
        // The page closed is deleted later, as the window's own event loop would delete it: else
        // every opening would be measured beside all the pages closed before it.
        test::drainEvents();
        return took;
    });

    auto& screen = GetContentScreen::push(install.app.getContent, {});
    while (screen.controller().isLoading()) {
        QCoreApplication::processEvents();
    }
    screen.controller().selectLanguage(std::nullopt);
    ListView& list = screen.list().view();
    PaintCounter paints;
    list.viewport()->installEventFilter(&paints);
    auto* field = screen.findChild<QLineEdit*>();
    field->setFocus();
    // A keystroke ends with the last paint it causes: the field's, and the list's once its rows
    // are laid out again, which a list whose rows in view stay as they were is spared.
    field->installEventFilter(&paints);
    // A query that keeps most sections, then none, then all again.
    const QByteArray keys = "o\bz\b";
    figures.keystroke = median(rounds, [&] {
        Milliseconds sum{};
        for (const char key : keys) {
            const int before = paints.count;
            QElapsedTimer timer;
            timer.start();
            key == '\b' ? QTest::keyClick(field, Qt::Key_Backspace) : QTest::keyClick(field, key);
            sum += lastPaintAfter(paints, before, timer);
        }
        return sum / keys.size();
    });

    field->removeEventFilter(&paints);

    // Every section open, so that the list is as long as it gets.
    for (const ContentSection& section : screen.controller().sections()) {
        screen.controller().toggleSection(section.id);
    }
    QCoreApplication::processEvents();
    QScrollBar& bar = *list.verticalScrollBar();
    Milliseconds longest{};
    for (int step = 0; step < 200 && bar.value() < bar.maximum(); ++step) {
        const int before = paints.count;
        QElapsedTimer timer;
        timer.start();
        bar.setValue(bar.value() + list.viewport()->height() / 2);
        waitForPaint(paints, before);
        longest = std::max(longest, Milliseconds(static_cast<double>(timer.nsecsElapsed()) / 1e6));
    }
    figures.longestScrollFrame = longest;
    install.app.ui.pages.returnHome();
    QCoreApplication::processEvents();
    return figures;
}

void run(Report& report) {
    // 50 entries, against 66 books in 25 languages of three kinds: 4,950.
    const Figures small = measure({.languages = 1, .books = 17, .kinds = 3});
    const Figures large = measure({});
    // 1,980 entries whose translation and language names are 5,000 characters long.
    const Figures hostile = measure({.languages = 10, .nameLength = 5000});
    report(QStringLiteral("catalogue/open"), large.open, small.open, 1.5);
    report(QStringLiteral("catalogue/keystroke"), large.keystroke, small.keystroke, 1.5);
    // Names of thousands of letters cost what reading them costs, once: a keystroke and a
    // scrolled frame still end within a frame.
    report({.name = QStringLiteral("catalogue/long-names-keystroke"),
            .measured = hostile.keystroke.count(),
            .baseline = 16,
            .limit = 1});
    report({.name = QStringLiteral("catalogue/long-names-scroll-frame"),
            .measured = hostile.longestScrollFrame.count(),
            .baseline = 16,
            .limit = 1});
    report({.name = QStringLiteral("catalogue/scroll-frame"),
            .measured = large.longestScrollFrame.count(),
            .baseline = 16,
            .limit = 1});
}

} // namespace
} // namespace orvel::bench

int main(int argc, char** argv) {
    return orvel::bench::runBenchmark(argc, argv, {.widgets = true}, orvel::bench::run);
}
