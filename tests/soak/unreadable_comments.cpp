/*
 * Runs the application on a store whose comments cannot be read and follows the user's way out:
 * the page that says so, a retry that fails, a retry after the bytes are mended, and a second
 * start. A comment added while the store is unreadable must come through all of it. A failed check
 * prints a FAULT line, and the run stops early where the later steps depend on what failed. The
 * steps must keep their order, since each retry is judged by the state of the file at that moment.
 */
#include "soak/unreadable_comments.h"

#include "app/main_window.h"
#include "l10n/app_localizations.h"
#include "providers/comments/comment_store.h"
#include "providers/orvel_app_state.h"
#include "providers/takes/take_store.h"
#include "soak/running_app.h"
#include "support/records/builders.h"
#include "support/ui/accessible_controls.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <QApplication>
#include <QFile>

#include <iostream>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

constexpr auto takesKey = "translation_recordings";
const QString heldComment = u"held-while-unreadable"_s;

void fault(const std::string& what) {
    std::cout << "FAULT " << what << std::endl;
}

// Takes the ids from the stored rows, so a comment on a take that has no row there is not counted.
qsizetype commentsRead(const AppScope& scope) {
    QStringList takes;
    for (const PreferenceRow& row : scope.preferences.rows(QLatin1StringView(takesKey))) {
        takes.append(row.id);
    }
    return scope.state.comments().refineCommentsForTakes(takes).size();
}

/// Tabs from wherever the focus is until it lands on `target`, and says how many presses it took.
std::optional<int> tabTo(const UiDriver& ui, const QWidget& target) {
    // The focus is compared before each press, so 0 means that it was there already, and a target
    // up to 39 presses away is found.
    for (int presses = 0; presses < 40; ++presses) {
        if (QApplication::focusWidget() == &target) {
            return presses;
        }
        ui.press(Qt::Key_Tab);
    }
    return std::nullopt;
}

// Overwrites the bytes in place: opening for reading and writing does not empty the file, so all
// around `offset` stays as it was. The flush hands the bytes to the system before the retry reads
// them. A failure throws, because the retry would then prove nothing.
void heal(const QString& preferencesPath, qint64 offset, const QString& healPath) {
    QFile file(preferencesPath);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(offset) ||
        file.write(readFile(healPath, 1 << 20)) < 0 || !file.flush()) {
        throw std::runtime_error("The damaged bytes could not be written back");
    }
}

} // namespace

// The folder must hold at least one take, and `healPath` the bytes that belong at `offset` in its
// preferences.
void runUnreadableComments(const QString& folder, qint64 offset, const QString& healPath) {
    // Declared outside the block because the second start looks up the comment by it. The block
    // ends the first application before another opens the same folder.
    QString firstTake;
    {
        RunningApp app(folder, {}, 0h);
        const UiDriver ui(app.window);
        const AppScope& scope = app.window.context();
        const AppLocalizations& l10n = scope.l10n();
        const auto phase = [&app] { return app.window.phase(); };
        if (!waitUntil([&] { return phase() == StartupPhase::unreadable; }, 2min)) {
            fault("the comments that cannot be read never showed the unreadable page");
            return;
        }
        ui.settle();
        if (!ui.shows(l10n.storeUnreadableTitle()) || !ui.shows(l10n.storeDamagedBody())) {
            fault("the unreadable page does not say what it is");
        }
        const AccessibleReading reading = readAccessibly(app.window);
        for (const QString& found : reading.faults) {
            fault("the unreadable page: " + found.toStdString());
        }
        QWidget& retry = ui.find(l10n.retryButton());
        if (!reading.reachable.contains(&retry)) {
            fault("a reader does not reach the retry");
        }
        const std::optional<int> presses = tabTo(ui, retry);
        if (!presses) {
            fault("the keyboard does not reach the retry");
            // Return would go to whatever has the focus, so nothing after this could be judged.
            return;
        }
        firstTake = scope.preferences.rows(QLatin1StringView(takesKey)).front().id;
        // The id is fixed so that the second start can look for exactly this comment.
        scope.state.comments().addRefineComment(makeComment(heldComment, firstTake));

        // A retry while the disk still fails comes back to the page.
        ui.press(Qt::Key_Return);
        // The page must be seen to go before it is awaited again; otherwise the second wait would
        // hold at once on the page that never left, and a dead button would pass.
        if (!waitUntil([&] { return phase() != StartupPhase::unreadable; }, 10s) ||
            !waitUntil([&] { return phase() == StartupPhase::unreadable; }, 2min)) {
            fault("a retry while the disk still fails left the unreadable page");
            return;
        }
        heal(app.profile.stores.folders.preferencesPath(), offset, healPath);
        ui.settle();
        // The button is looked up anew, as the page has been away and may have come back with
        // another widget.
        if (!tabTo(ui, ui.find(l10n.retryButton()))) {
            fault("after a retry the keyboard does not reach the retry again");
            return;
        }
        ui.press(Qt::Key_Return);
        if (!waitUntil([&] { return phase() == StartupPhase::tabs; }, 2min)) {
            fault("the retry did not open the tabs once the disk read again");
            return;
        }
        scope.state.startCommentLoad();
        // Open tabs are not taken to mean that the comments are read; the count below waits for
        // the load itself.
        require(waitUntil([&] { return scope.state.isInitialLoadDone(); }, 2min), "the comments");
        std::cout << "UNREADABLE page named, the retry reached in " << *presses
                  << " tabs, and once the disk reads " << commentsRead(scope) << " comments"
                  << std::endl;
        // Awaited inside the block, so that the added comment is written before this application
        // ends.
        if (!await(scope.state.flush())) {
            fault("the comments were not saved once read");
        }
    }
    const RunningApp app(folder, {}, 0h);
    const AppScope& scope = app.window.context();
    scope.state.startCommentLoad();
    require(waitUntil([&] { return scope.state.isInitialLoadDone(); }, 2min), "the comments");
    const auto comments = scope.state.comments().refineCommentsFor(firstTake);
    // Exactly one is right: 0 means that loading or saving dropped the comment, 2 that it was
    // stored twice.
    if (std::ranges::count(comments, heldComment, &RefineComment::id) != 1) {
        fault("the comment made while the comments could not be read was lost");
    }
    std::cout << "RESTARTED with " << commentsRead(scope) << " comments" << std::endl;
}

} // namespace orvel::test
