/*
 * Pictures the key terms in three scenes: the glossary from empty to read-only, the sheets that
 * open on its terms, and the list from which a new term can be picked. The first two share the
 * terms that fillGlossary puts into the application's state. The glossary scene is one walk in
 * which each picture builds on the steps before it, while the sheets scene closes each sheet
 * before it opens the next. The last scene imports its bundles before it opens the list.
 */
#include "providers/selection/selection_store.h"
#include "screenshots/scene.h"
#include "screenshots/team_work.h"
#include "services/content/install/content_bundle_service.h"
#include "services/key_terms/active_glossary.h"
#include "services/key_terms/glossary_archive.h"
#include "support/content/fixture_content.h"
#include "support/key_terms/term_builders.h"
#include "support/records/builders.h"
#include "utils/files.h"
#include "views/context/navigator.h"
#include "views/key_terms/key_terms_context.h"
#include "views/key_terms/project_key_term_catalog_sheet.h"
#include "views/key_terms/project_key_term_detail_sheet.h"
#include "views/key_terms/term_mark_group_sheet.h"
#include "views/kit/lists/list_view.h"

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

// Adds six terms to the application's state, selects the passage on love and returns Grace, the
// one term given audio, a remark, sources and passages. Callers use the returned copy for its id
// and to open its details.
ProjectKeyTerm fillGlossary(TestApp& app) {
    ProjectKeyTerm grace = makeTerm(u"Grace"_s, u"Neema"_s);
    grace.translation.audioPath =
        writeAudioFile(app.profile.supportPath(u"project_key_terms/grace.m4a"_s), tone(440, 2s));
    // The length of the two-second tone above in milliseconds; the two are set separately, so
    // change them together.
    grace.translation.audioDurationMs = 2000;
    grace.remark.text = u"The word for a gift that nobody has earned. The elders chose it."_s;
    grace.sources = {FiaTermSource{u"en"_s, u"Grace"_s}};
    grace.passageRefs = {{43001014, 43001017}, {43003016, 43003018}};
    // Between them the terms cover a source word alone, a short translation, a long one and one
    // written right to left.
    addTerms(app.state(),
             {grace, makeTerm(u"Covenant"_s), makeTerm(u"Faith"_s, u"Imani"_s),
              makeTerm(u"Eternal life"_s, u"Uzima wa milele usio na mwisho pamoja na Mungu"_s),
              makeTerm(u"Messiah"_s), makeTerm(u"Peace"_s, u"سلام"_s)});
    app.state().selection().selectPericope(passageOnLove());
    return grace;
}

const Scene glossary("key-terms", [](TestApp& app, const Shoot& shoot) {
    app.context().navigator.showProjectKeyTerms();
    shoot(u"key-terms-empty"_s);
    fillGlossary(app);
    shoot(u"key-terms"_s);
    app->click(app->find(u"glossaryKebab"_s));
    std::ignore = app->find(app.l10n().glossaryShareTerms());
    shoot(u"key-terms-menu"_s);
    app->goBack();

    app->click(u"Neema"_s);
    shoot(u"key-term-edit"_s);
    app->goBack();

    app->click(app.l10n().projectKeyTermAdd());
    std::ignore = app->find(app.l10n().projectKeyTermSeedTitle());
    // The first press led to the list of suggested terms; the same label pressed there goes on to
    // the form with the source field.
    app->click(app.l10n().projectKeyTermAdd());
    app->fill(app->find(u"projectKeyTermSourceField"_s), u"Light"_s);
    app->click(app.l10n().recordVoiceNote());
    std::ignore = app->find(app.l10n().projectKeyTermStopRecording());
    // The tone is fed in only after the stop button has appeared, which shows that recording is
    // under way.
    app.audio.microphone()->speak(tone(440, 3s));
    shoot(u"key-term-recording"_s);
    // With a word typed and a recording begun, going back raises the question about discarding
    // instead of closing the form.
    app->goBack();
    std::ignore = app->find(app.l10n().discardButton());
    shoot(u"key-term-discard"_s);
    app->click(app.l10n().discardButton());

    // Comes last, because adding a term above needs a project that can still be edited.
    makeActiveProjectReadOnly(app.state());
    shoot(u"key-terms-read-only"_s);
});

const Scene sheets("key-term-sheets", [](TestApp& app, const Shoot& shoot) {
    const ProjectKeyTerm grace = fillGlossary(app);
    TranslationRecording take = makeMarkedTake(u"rec_1"_s, grace.id, {2000, 7000});
    take.verseMarkers = makeMarkers(3);
    app.addTake(take);
    showProjectKeyTermDetailSheet(app.context().keyTerms, grace, {});
    shoot(u"key-term-details"_s);
    app->goBack();

    // The result is held and awaited only after goBack has closed the sheet; awaiting it here
    // would block before the picture. No term of the fixture is called "gone", so the fourth mark
    // has none to name.
    auto mark = showTermMarkGroupSheet(
        app.context().keyTerms,
        {{grace.id, 2000}, {u"messiah"_s, 2500}, {u"eternal life"_s, 2600}, {u"gone"_s, 2700}});
    shoot(u"key-term-flag-group"_s);
    app->goBack();
    await(std::move(mark));

    QList<PassageTermOption> options;
    for (const ProjectKeyTerm& term : sortedActiveKeyTerms(app.state())) {
        options.append(passageTermOptionFor(term, termPlaybackHint(term)));
    }
    // Of the six sorted options, mid(3, 2) passes those at positions 3 and 4 separately, and they
    // stay in the full list too.
    auto termId =
        showProjectKeyTermCatalog(app.context().keyTerms, options.mid(3, 2), options, {grace.id});
    shoot(u"key-term-catalog"_s);
    app->goBack();
    await(std::move(termId));
});

const Scene seed("key-term-seed", [](TestApp& app, const Shoot& shoot) {
    const auto bundles = app.context().keyTerms.makeBundles();
    for (const QString& id : {u"ofxguide-eng-41"_s, u"ofxdict-eng-0"_s}) {
        std::ignore = await(bundles->importContentBundle(fixtureBundle(id)));
    }
    const ExportedGlossaryTerm ark{.termId = u"e1"_s, .term = {.label = u"Ark"_s}};
    const QString glossary = app.profile.outsidePath(u"g.orvel"_s);
    writeFileDurably(glossary,
                     *encodeGlossaryArchive(
                         {}, glossaryManifestForProject(u"d1"_s, u"eng"_s, u"Team"_s), {ark}));
    std::ignore = await(bundles->importContentBundle(glossary));
    addTerms(app.state(), {makeTerm(u"River"_s, u"Mto"_s)});
    app.context().navigator.showProjectKeyTerms();
    app->click(app.l10n().projectKeyTermAdd());
    auto& list = app->find<ListView>();
    // The rows arrive after the list opens, and a lookup made too early would give an invalid
    // index.
    std::ignore = waitUntil([&] { return list.model()->rowCount() > 3; });
    // Finds a row by its first word. The separator is part of the match, so "River" does not stop
    // at a row that begins with "Riverbank". Without a match the index is invalid.
    const auto rowNamed = [&list, &app](const QString& word) {
        for (int row = 0; row < list.model()->rowCount(); ++row) {
            const QModelIndex index = list.model()->index(row, 0);
            if (index.data().toString().startsWith(word + app.l10n().listSeparator())) {
                return index;
            }
        }
        return QModelIndex();
    };
    list.scrollTo(rowNamed(u"messenger"_s));
    // The rectangle is asked for after the scroll, because visualRect gives a place in the
    // viewport that scrolling changes.
    app->click(*list.viewport(), list.visualRect(rowNamed(u"messenger"_s)).center());
    // The word that the glossary has already, whose line says what adding it does.
    shoot(u"key-term-seed"_s, [&] {
        // Settles first, so that the scroll works on rows already laid out.
        app->settle();
        list.scrollTo(rowNamed(u"River"_s));
    });
});

} // namespace
} // namespace orvel::test
