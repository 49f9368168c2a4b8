// Opening the key terms screen must cost about the same for a large glossary as for a small one,
// and for words of a thousand characters no more than measuring how wide they are; clearing its
// filter no more than the rows it puts back; ticking one of thousands of offered terms far less
// than making all their rows again; sharing it hold the window no longer than a frame; opening a
// key term's sheet about the same for a common term as for a rare one; and a key typed in the
// filter, or in that of the sheet that picks a term, not much more for long words than for short
// ones.

#include "app/app_scope.h"
#include "bench/harness/benchmark.h"
#include "bench/profile/generated_profile.h"
#include "providers/identities/identity_store.h"
#include "services/content/install/content_bundle_service.h"
#include "services/key_terms/glossary_archive.h"
#include "services/speech/speech_services.h"
#include "support/app/test_app.h"
#include "support/key_terms/term_builders.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/literals.h"
#include "utils/uuid.h"
#include "utils/zip/zip_writer.h"
#include "views/context/navigator.h"
#include "views/key_terms/key_terms_context.h"
#include "views/key_terms/project_key_term_catalog_sheet.h"
#include "views/key_terms/term_list_view.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/lists/list_view.h"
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
constexpr int tickingRounds = 11;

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

/// From a key typed in the empty filter field `name` until the window has done all it caused.
Milliseconds typingCost(test::TestApp& app, const QString& name) {
    auto* field = dynamic_cast<TextField&>(app->find(name)).lineEdit();
    field->setFocus();
    return median(clearingRounds, [&] {
        const Milliseconds cost = timeOf([&] {
            QTest::keyClick(field, 'q');
            app->settle();
        });
        QTest::keyClick(field, Qt::Key_Backspace);
        app->settle();
        return cost;
    });
}

/// So many words of so many characters, none of which has a "q".
QStringList wordsWithoutQ(int count, int length) {
    QStringList words;
    words.reserve(count);
    for (int index = 0; index < count; ++index) {
        const QString word = u"Term %1 "_s.arg(index);
        words.append(word + QString(length - word.size(), u'W'));
    }
    return words;
}

/// The same over a glossary of so many terms whose every word is so long: the key matches none of
/// them.
Milliseconds filterTypingCost(int termCount, int wordLength) {
    test::TestApp app;
    QList<ProjectKeyTerm> terms;
    terms.reserve(termCount);
    for (const QString& word : wordsWithoutQ(termCount, wordLength)) {
        terms.append(test::makeTerm(word));
    }
    test::addTerms(app.state(), terms);
    app.context().navigator.showProjectKeyTerms();
    app->settle();
    return typingCost(app, u"projectKeyTermsFilter"_s);
}

/// The same in the sheet that picks one of so many terms for a mark.
Milliseconds catalogTypingCost(int termCount, int wordLength) {
    test::TestApp app;
    QList<PassageTermOption> options;
    options.reserve(termCount);
    for (const QString& word : wordsWithoutQ(termCount, wordLength)) {
        options.append(
            {.termId = u"t%1"_s.arg(options.size()), .sourceLabel = word, .chipText = word});
    }
    auto shown = showProjectKeyTermCatalog(app.context().keyTerms, {}, options, {});
    app->settle();
    const Milliseconds cost = typingCost(app, u"term-catalog-filter"_s);
    app->goBack();
    test::await(std::move(shown));
    return cost;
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

/// A glossary file of so many new words, each with a passage.
QString glossaryFileOf(const test::TestApp& app, int termCount) {
    QList<ExportedGlossaryTerm> terms;
    for (int index = 0; index < termCount; ++index) {
        terms.append({.termId = u"file-%1"_s.arg(index),
                      .term = {.label = u"Imported word %1"_s.arg(index)},
                      .passageRefs = {{43003016, 43003018}}});
    }
    const QString path = app.profile.outsidePath(u"glossary-%1.orvel"_s.arg(termCount));
    writeFileDurably(
        path, *encodeGlossaryArchive({}, glossaryManifestForProject(newUuid(), u"eng"_s, u"Peer"_s),
                                     terms));
    return path;
}

/// The longest that the window waits from the press on "Add terms from a file", the file of
/// `fileTerms` new words, until the report shows over a glossary of `glossaryTerms` terms, with
/// the list drawn again as it then stands.
Milliseconds importPause(int glossaryTerms, int fileTerms) {
    test::TestApp app({.install = test::Install::withIdentity});
    fillGlossary(app, glossaryTerms);
    app.context().navigator.showProjectKeyTerms();
    app->settle();
    app.fileDialogs.filesToPick = {{glossaryFileOf(app, fileTerms)}};
    const QString report = app.l10n().glossaryImportReport(fileTerms, 0);
    const auto& list = app->find<TermListView>();
    const int rowsAfter = glossaryTerms + fileTerms + 1;
    app->click(app->find(u"glossaryKebab"_s));
    return longestPause(0, [&] {
        app->click(app.l10n().glossaryAddFromFile());
        if (!test::waitUntil([&] {
                return app.snackBarText() == report && list.model()->rowCount() >= rowsAfter;
            })) {
            throw std::runtime_error("The terms were never added");
        }
        app->settle();
    });
}

/// A dictionary of so many articles, each with one passage, as a bundle file.
QString dictionaryOf(const test::TestApp& app, int articleCount) {
    QByteArray entries = R"({"entries": [)";
    for (int index = 0; index < articleCount; ++index) {
        entries += QStringLiteral(R"(%1{"content_id": %2, "reference_id": %2, "title": "Word %2",
            "index_reference": "word-%2", "language": "eng", "content": "<p>A word.</p>",
            "associations": {"passage": [{"start_ref": "41001004", "end_ref": "41001005"}]}})")
                       .arg(index == 0 ? u""_s : u","_s)
                       .arg(index)
                       .toUtf8();
    }
    entries += "]}";
    const QString path = app.profile.outsidePath(u"dictionary-%1.zip"_s.arg(articleCount));
    writeFileDurably(path, buildZipInMemory({{u"manifest.json"_s, R"({"contentType": "dictionary",
        "publisher": "bench", "languageCode": "eng", "bookNumber": 0, "version": "1.0.0"})"},
                                             {u"entries.json"_s, entries}}));
    return path;
}

/// From the tap that ticks a term that installed content offers until the window has done all
/// that it caused, among so many offered terms, half of which the glossary has already.
Milliseconds tickingCost(int candidateCount) {
    test::TestApp app;
    if (!test::await(app.context().keyTerms.makeBundles()->importContentBundle(
            dictionaryOf(app, candidateCount)))) {
        throw std::runtime_error("The dictionary was not installed");
    }
    QList<ProjectKeyTerm> terms;
    for (int index = 0; index < candidateCount; index += 2) {
        terms.append(test::makeTerm(u"Word %1"_s.arg(index)));
    }
    test::addTerms(app.state(), terms);
    app.context().navigator.showProjectKeyTerms();
    app->click(app.l10n().projectKeyTermAdd());
    auto& list = dynamic_cast<ListView&>(app->find(u"projectKeyTermSeedList"_s));
    if (!test::waitUntil([&] { return list.model()->rowCount() > candidateCount; })) {
        throw std::runtime_error("The offered terms never showed");
    }
    app->settle();
    list.scrollToBottom();
    app->settle();
    return median(tickingRounds, [&] {
        return timeOf([&] {
            app->click(
                *list.viewport(),
                list.visualRect(list.model()->index(list.model()->rowCount() - 1, 0)).center());
            app->settle();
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
    report(growth(
        QStringLiteral("glossary"), [](int terms) { return openingCost(terms); }, 2'000, 20, 3));
    // Every row put back costs about the same, however many there are: ten times the rows
    // cost well under twelve times as much, where rows put back one run at a time cost over
    // twenty.
    // A word cut to two lines costs a measure of its width: some thirty times what counting the
    // characters of a short one does, where laying it out to find its cut cost two hundred.
    report(growth(QStringLiteral("glossary of long words"), longWordsOpeningCost, 1'500, 15, 60));
    // A tick among a hundred times the offered terms costs some three times as much, where
    // matching every row again cost fifteen to thirty-five, and making every row again and
    // measuring each one's height over fifty.
    report(growth(QStringLiteral("glossary offered terms ticked"), tickingCost, 20'000, 200, 30));
    report(
        growth(QStringLiteral("glossary filter cleared"), filterClearingCost, 10'000, 1'000, 12));
    // A key searches texts folded once, over words of a thousand characters some three times as
    // long as over short ones, where folding every word again on each key cost over thirty.
    report(growth(
        QStringLiteral("glossary filter typed in long words"),
        [](int wordLength) { return filterTypingCost(40'000, wordLength); }, 1'000, 15, 10));
    // The same in the term catalogue, each of whose options has the word in three texts: some
    // eight to ten times as long, where folding them again on each key cost over thirty-five.
    report(growth(
        QStringLiteral("term catalogue filter typed in long words"),
        [](int wordLength) { return catalogTypingCost(40'000, wordLength); }, 1'000, 15, 20));
    // No longer than a frame, where building the list again around the transfer took two.
    report({.name = QStringLiteral("glossary shared"),
            .measured = sharingPause(20'000).count(),
            .baseline = 16,
            .limit = 1});
    // Adding a few terms to a large glossary: the glossary is read, sorted and matched away from
    // the window, and only the new terms are encoded. What stays on it, three to four frames, is
    // putting the rows into the list and writing the project's row; it once took fifty.
    report(againstAFrame(u"glossary file of 20 terms added to 200,000"_s, importPause(200'000, 20),
                         5));
    report(growth(QStringLiteral("glossary term sheet"), termSheetCost, 5'000, 5, 1.5));
}

} // namespace
} // namespace orvel::bench

int main(int argc, char** argv) {
    return orvel::bench::runBenchmark(argc, argv, {.widgets = true}, orvel::bench::run);
}
