// Opening the key terms screen must cost about the same for a large glossary as for a small one,
// and for words of a thousand characters no more than measuring how wide they are; clearing its
// filter no more than the rows it puts back; sharing it hold the window no longer than a frame; and
// opening a key term's sheet about the same for a common term as for a rare one.

#include "app/app_scope.h"
#include "bench/harness/benchmark.h"
#include "bench/profile/generated_profile.h"
#include "providers/identities/identity_store.h"
#include "services/speech/speech_services.h"
#include "support/app/test_app.h"
#include "support/key_terms/term_builders.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "views/context/navigator.h"
#include "views/key_terms/key_terms_context.h"
#include "views/key_terms/term_list_view.h"
#include "views/kit/controls/text_field.h"
#include "views/understand_terms/term_sheets.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTest>

namespace orvel::bench {
namespace {

constexpr int rounds = 31;
/// A filter cleared over thousands of rows took seconds once.
constexpr int clearingRounds = 11;
constexpr int sharingRounds = 7;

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

/// Gives the project of `app` a glossary of so many terms.
void fillGlossary(test::TestApp& app, int termCount) {
    const QString author = app.state().identities().localFingerprint();
    app.stop();
    generateProfile(app.profile.folders(), {.keyTerms = termCount}, author);
    app.start();
}

/// From the request until the list of the glossary of `app`, of so many terms, is on the screen.
Milliseconds openingCost(test::TestApp& app, int termCount) {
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

Milliseconds openingCost(int termCount) {
    test::TestApp app({.install = test::Install::withIdentity});
    fillGlossary(app, termCount);
    return openingCost(app, termCount);
}

/// The same for a glossary whose every word, as a file from a peer may give it, is so long.
Milliseconds longWordsOpeningCost(int wordLength) {
    constexpr int termCount = 2'000;
    test::TestApp app;
    QList<ProjectKeyTerm> terms;
    for (int index = 0; index < termCount; ++index) {
        const QString word = u"Term %1 "_s.arg(index);
        terms.append(test::makeTerm(word + QString(wordLength - word.size(), u'w')));
    }
    test::addTerms(app.state(), terms);
    if (!test::await(app.state().flush())) {
        throw std::runtime_error("The terms were not saved");
    }
    return openingCost(app, termCount);
}

/// From the Backspace that empties the filter "9" until the window has done all it caused: every
/// term comes back among the few that have a 9, one here and one there.
Milliseconds filterClearingCost(int termCount) {
    test::TestApp app({.install = test::Install::withIdentity});
    fillGlossary(app, termCount);
    app.context().navigator.showProjectKeyTerms();
    app->settle();
    auto* field = dynamic_cast<TextField&>(app->find(u"projectKeyTermsFilter"_s)).lineEdit();
    field->setFocus();

    return median(clearingRounds, [&] {
        QTest::keyClick(field, '9');
        app->settle();
        return timeOf([&] {
            QTest::keyClick(field, Qt::Key_Backspace);
            app->settle();
        });
    });
}

/// The longest that the window waits from the press on "Share terms" until the file is saved: the
/// archive is made away from it, and the list is not built again around the transfer.
Milliseconds sharingPause(int termCount) {
    test::TestApp app({.install = test::Install::withIdentity});
    fillGlossary(app, termCount);
    app.context().navigator.showProjectKeyTerms();
    app->settle();
    QWidget& menu = app->find(u"glossaryKebab"_s);

    int round = 0;
    return median(sharingRounds, [&] {
        const QString archive = app.profile.outsidePath(u"shared-%1.orvel"_s.arg(++round));
        app.fileDialogs.saveTargets = {archive};
        app->click(menu);
        app->click(app.l10n().glossaryShareTerms());
        return longestPause(0, [&] {
            app->click(app.l10n().exportDestinationSaveButton());
            if (!test::waitUntil([&] { return QFile::exists(archive) && menu.isEnabled(); })) {
                throw std::runtime_error("The terms were never shared");
            }
        });
    });
}

/// Passages spread over the whole Bible, each once.
QStringList spreadPassages(int count) {
    QStringList references;
    for (int index = 0; index < count; ++index) {
        const QString verse = u"%1%2%3"_s.arg(1 + index % 66, 2, 10, QChar(u'0'))
                                  .arg(1 + index / 66 % 50, 3, 10, QChar(u'0'))
                                  .arg(1 + index / 3300, 3, 10, QChar(u'0'));
        references.append(verse + u'-' + verse);
    }
    return references;
}

/// From the tap on a term until its sheet is on the screen.
Milliseconds termSheetCost(int occurrenceCount) {
    test::TestApp app;
    const AppScope& scope = app.context();
    const TermSheetServices services{.app = scope.keyTerms,
                                     .tts = scope.speech.sharedRuntimeInstance(),
                                     .connectivity =
                                         scope.understand.referencePlayer.core.connectivity,
                                     .contentCache = scope.contentCache,
                                     .contentTerms = &scope.contentTerms};
    const QStringList passages = spreadPassages(occurrenceCount);
    const KeyTermPage term{.enriched = FiaKeyTerm{.name = u"grace"_s,
                                                  .language = u"eng"_s,
                                                  .definitionHtml = u"<p>Favour not earned.</p>"_s},
                           .name = u"grace"_s};
    return median(rounds, [&] {
        FiaKeyTermSheet* sheet = nullptr;
        const Milliseconds cost = timeOf([&] {
            KeyTermSheetOptions options = keyTermSheetOptions(services);
            options.terms = {term};
            options.occurrences = [&passages](const QString&, const QString&) { return passages; };
            sheet = &scope.ui.sheets.show(new FiaKeyTermSheet(
                scope.ui, termSheetContext(services, u"bench"_s, PlaybackTextContentType::keyTerm),
                std::move(options)));
            app->settle();
            sheet->repaint();
        });
        sheet->dismiss();
        app->settle();
        return cost;
    });
}

void run(Report& report) {
    report({.name = QStringLiteral("glossary"),
            .measured = openingCost(2'000).count(),
            .baseline = openingCost(20).count(),
            .limit = 3});
    // Every row put back costs about the same, however many there are: ten times the rows
    // cost well under twelve times as much, where rows put back one run at a time cost over
    // twenty.
    // A word cut to two lines costs a measure of its width: some thirty times what counting the
    // characters of a short one does, where laying it out to find its cut cost two hundred.
    report({.name = QStringLiteral("glossary of long words"),
            .measured = longWordsOpeningCost(1'500).count(),
            .baseline = longWordsOpeningCost(15).count(),
            .limit = 60});
    report({.name = QStringLiteral("glossary filter cleared"),
            .measured = filterClearingCost(10'000).count(),
            .baseline = filterClearingCost(1'000).count(),
            .limit = 12});
    // No longer than a frame, where building the list again around the transfer took two.
    report({.name = QStringLiteral("glossary shared"),
            .measured = sharingPause(20'000).count(),
            .baseline = 16,
            .limit = 1});
    report({.name = QStringLiteral("glossary term sheet"),
            .measured = termSheetCost(5'000).count(),
            .baseline = termSheetCost(5).count(),
            .limit = 1.5});
}

} // namespace
} // namespace orvel::bench

int main(int argc, char** argv) {
    return orvel::bench::runBenchmark(argc, argv, {.widgets = true}, orvel::bench::run);
}
