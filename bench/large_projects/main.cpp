// What the window's thread spends on the work that grows with a project: putting thousands of own
// passages in order, saving one key term of a large glossary, gathering a workbook's takes and
// showing a passage's hundreds of takes.
// Each is set against the same work on a small project; a book header's count of recorded
// passages, against a frame.

#include "app/main_window.h"
#include "bench/harness/benchmark.h"
#include "bench/profile/generated_profile.h"
#include "platform/preferences/preference_store.h"
#include "providers/identities/identity_store.h"
#include "providers/key_terms/key_term_store.h"
#include "providers/orvel_app_state.h"
#include "providers/passages/custom_passage_service.h"
#include "providers/projects/project_store.h"
#include "providers/selection/reference_audio_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/store/store_core.h"
#include "providers/takes/take_store.h"
#include "screens/choose/passage_organizer.h"
#include "screens/projects/project_selector_sheet.h"
#include "screens/projects/project_tiles.h"
#include "screens/translate/take_card.h"
#include "screens/translate/take_list_view.h"
#include "services/bundles/exports/tracking_rows.h"
#include "services/key_terms/active_glossary.h"
#include "services/key_terms/resource_seeding.h"
#include "services/passages/passage_summaries.h"
#include "support/app/test_app.h"
#include "support/passages/sample_passages.h"
#include "support/records/builders.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/json.h"
#include "utils/literals.h"
#include "utils/uuid.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/lists/keyed_column.h"
#include <QElapsedTimer>
#include <QTest>

namespace orvel::bench {
namespace {

constexpr int rounds = 9;

/// A scripture project on Mine, which holds so many own passages.
void openOwnPassages(test::TestApp& app, int passageCount) {
    {
        // A new project takes the passages kept outside any project over.
        CustomPassageService global(app.context().preferences);
        global.load({});
        QList<CustomPassage> passages;
        for (int number = 1; number <= passageCount; ++number) {
            const int chapter = 1 + number % 50;
            passages.append(
                {.id = u"custom-%1"_s.arg(number),
                 .title = u"Passage %1"_s.arg(number),
                 .bookName = u"Genesis"_s,
                 .reference = u"%1:1-5"_s.arg(chapter),
                 .indexReference = u"01%1001-01%1005"_s.arg(chapter, 3, 10, QChar(u'0'))});
        }
        global.upsertPassages(passages);
    }
    app.state().projects().createProject(test::makeScriptureProject());
    if (!app->waitFor(u"Mine"_s)) {
        throw std::runtime_error("Mine never showed");
    }
    app->click(u"Mine"_s);
}

/// The times of a refresh of Mine in organise mode, and of moving a passage down there by the
/// keyboard, with so many own passages; each until the window has done all that it caused.
std::pair<Milliseconds, Milliseconds> organizingCosts(int passageCount) {
    test::TestApp app({.install = test::Install::withIdentity});
    openOwnPassages(app, passageCount);
    app->click(u"Organize passages"_s);
    app->settle();
    auto& organizer = app->find<PassageOrganizer>();
    const Milliseconds refresh = median(rounds, [&] {
        return timeOf([&] {
            organizer.refresh();
            app->settle();
        });
    });
    const Milliseconds move = median(rounds, [&] {
        auto* handle = organizer.findChild<DragHandle*>();
        handle->setFocus();
        return timeOf([&] {
            QTest::keyClick(handle, Qt::Key_Down);
            app->settle();
        });
    });
    return {refresh, move};
}

/// The time of a letter typed at the end of a search, until it holds so many letters, among 6,000
/// own passages that none of them matches.
Milliseconds searchKeyCost(int queryLength) {
    test::TestApp app({.install = test::Install::withIdentity});
    openOwnPassages(app, 6'000);
    auto& field = app->find<TextField>();
    field.setText(QString(queryLength - rounds, u'x'));
    app->click(field.focusProxy() ? *field.focusProxy() : field);
    app->press(Qt::Key_End);
    return median(rounds, [&] {
        return timeOf([&] {
            app->type(u"x"_s);
            app->settle();
        });
    });
}

QList<ProjectKeyTerm> glossary(int termCount) {
    QList<ProjectKeyTerm> terms;
    for (int number = 0; number < termCount; ++number) {
        terms.append({.id = u"term-%1"_s.arg(number),
                      .term = {.label = u"Term %1"_s.arg(number)},
                      .translation = {.text = u"Rendering %1"_s.arg(number)}});
    }
    return terms;
}

/// The time of saving one term of a glossary of so many.
Milliseconds termSaveCost(int termCount) {
    test::TestApp app;
    const QString projectId = app.state().projects().activeProjectId();
    const QList<ProjectKeyTerm> terms = glossary(termCount);
    KeyTermStore& store = app.state().keyTerms();
    store.saveProjectKeyTerms(terms, projectId);
    app->settle();
    int edit = 0;
    return median(rounds, [&] {
        ProjectKeyTerm term = terms.at(termCount / 2);
        term.translation.text = u"Edit %1"_s.arg(++edit);
        return timeOf([&] { store.saveProjectKeyTerm(term, projectId); });
    });
}

/// The time of pinning a reference while so many projects have pins of their own.
Milliseconds pinCost(int projectCount) {
    test::TestApp app({.install = test::Install::withIdentity});
    Json pins = Json::object();
    auto& scopes = pins.get_ref<Json::object_t&>();
    {
        const StoreCore::Batch batch(app.state().core());
        for (int number = 0; number < projectCount; ++number) {
            const QString id = u"project-%1"_s.arg(number);
            app.state().projects().createProject(test::makeProject(id));
            scopes.emplace_back(id.toStdString(), Json::array({"scripture:JHN 3"}));
        }
    }
    app.save();
    app.profile.preferences().setString(u"ref_audio_pins_by_project"_s, toJsonText(pins));
    app.restart();
    ReferenceAudioStore& store = app.state().referenceAudio();
    const ReferenceAudio reference = ReferenceAudio::fromKey(u"scripture:JHN 4"_s).value();
    return median(rounds,
                  [&] { return timeOf([&] { store.togglePinReferenceAudio(reference); }); });
}

/// The longest pause of the window's thread while the application starts on a glossary of so
/// many terms, one of which names its recording in the older form, by its whole path.
Milliseconds outdatedGlossaryStartCost(int termCount) {
    test::TestApp app;
    const QString projectId = app.state().projects().activeProjectId();
    app.state().keyTerms().saveProjectKeyTerms(glossary(termCount), projectId);
    app.save();
    PreferenceStore& preferences = app.context().preferences;
    for (PreferenceRow row : preferences.rows(u"projects"_s)) {
        if (row.id == projectId) {
            const QString whole =
                app.context().folders.orvelApplicationSupportDirectory() + u"/key_terms/a.m4a"_s;
            row.json.replace(R"("text":"Rendering 0")",
                             R"("text":"Rendering 0","audioPath":")" + whole.toUtf8() + '"');
            preferences.putRow(u"projects"_s, row);
        }
    }
    app.save();
    app.stop();
    return longestPause(400, [&] { app.start(); });
}

QList<ProjectKeyTermSeedCandidate> seedCandidatesOf(int count) {
    QList<ProjectKeyTermSeedCandidate> candidates;
    for (int number = 0; number < count; ++number) {
        const QString word = u"Word %1"_s.arg(number);
        candidates.append(ProjectKeyTermSeedCandidate(
            ProjectKeyTermFeed::fiaKeyTerms, word, TermSourcePointer(FiaTermSource{.name = word})));
    }
    return candidates;
}

/// The longest pause of the window's thread while so many seeded terms are made and saved into a
/// glossary of 2,000, on the worker as the seed sheet does, or all on the window's thread.
Milliseconds seedingPause(int count, bool apart) {
    test::TestApp app;
    OrvelAppState& state = app.state();
    const QString projectId = state.projects().activeProjectId();
    state.keyTerms().saveProjectKeyTerms(glossary(2'000), projectId);
    app.save();
    const QList<ProjectKeyTermSeedCandidate> candidates = seedCandidatesOf(count);
    const auto seed = [candidates, live = activeKeyTerms(state), now = SystemClock().nowUtc()] {
        return seedCandidates(candidates, live, newUuid, now);
    };
    return longestPause(400, [&] {
        if (!apart) {
            state.keyTerms().saveProjectKeyTerms(seed().toSave, projectId);
            return;
        }
        std::ignore = QCoro::waitFor(
            [](auto seed, KeyTermStore& store, QString projectId) -> QCoro::Task<bool> {
                const SeedBatch batch = co_await offThread(std::move(seed));
                co_return co_await store.saveProjectKeyTermsApart(batch.toSave, projectId);
            }(seed, state.keyTerms(), projectId));
    });
}

/// The time of gathering the workbook's takes when every take covers the same verses, each filed
/// under a passage of its own.
Milliseconds trackingCost(int takeCount) {
    test::TestApp app;
    OrvelAppState& state = app.state();
    const QString projectId = state.projects().activeProjectId();
    for (int number = 0; number < takeCount; ++number) {
        state.takes().addRecording({.id = u"take-%1"_s.arg(number),
                                    .projectId = projectId,
                                    .pericopeId = u"custom-%1"_s.arg(number),
                                    .indexReference = u"41001001-41001008"_s});
    }
    app->settle();
    QList<Pericope> passages;
    for (int number = 0; number < takeCount; ++number) {
        passages.append(test::makePericope(u"custom-%1"_s.arg(number), u"41001001-41001008"_s));
    }
    return median(3, [&] {
        return timeOf([&] {
            const TrackingSource source = trackingSource(state, passages, {projectId}, {});
            if (buildTrackingRows(source).size() != takeCount) {
                throw std::runtime_error("The workbook lost takes");
            }
        });
    });
}

/// The longest pause of the window's thread while the deletions that an earlier run left are
/// taken up again, with so many takes whose files must be kept.
Milliseconds resumedDeletionsPause(int takeCount) {
    constexpr int leftFiles = 200;
    test::TestApp app({.install = test::Install::withIdentity});
    app.stop();
    generateProfile(app.profile.folders(), {.takes = takeCount});
    app.start();
    StoreCore& core = app.state().core();
    for (int number = 0; number < leftFiles; ++number) {
        const QString name = u"recordings/left-%1.m4a"_s.arg(number);
        QFile file(core.supportFolder() + u'/' + name);
        if (!file.open(QFile::WriteOnly)) {
            throw std::runtime_error("No file to leave");
        }
        app.context().preferences.putRow(u"media_deletion_queue"_s,
                                         {.group = u"audio"_s, .id = name, .json = "{}"});
    }
    app.save();
    const Milliseconds pause = longestPause(400, [&] { core.resumeDeletions(); });
    if (QFile::exists(core.supportFolder() + u"/recordings/left-0.m4a"_s)) {
        throw std::runtime_error("The left files stayed");
    }
    return pause;
}

/// So many projects for the selector, a tenth of them in the bin.
void putSelectorProjects(test::TestApp& app, int projectCount) {
    {
        const StoreCore::Batch batch(app.state().core());
        for (int number = 0; number < projectCount; ++number) {
            const Project project = test::namedProject(u"Project %1"_s.arg(number));
            app.state().projects().putProject(project);
            if (number % 10 == 9) {
                app.state().projects().softDeleteProject(project.id);
            }
        }
    }
    app->settle();
}

/// The longest pause of the window's thread while the project selector opens on so many projects
/// and for a second after, as its tiles come.
Milliseconds selectorOpeningPause(int projectCount) {
    test::TestApp app;
    putSelectorProjects(app, projectCount);
    const Milliseconds pause =
        longestPause(1000, [&] { showProjectSelectorSheet(app.context().projects); });
    if (!app->shows(u"Project 0"_s)) {
        throw std::runtime_error("The selector never showed its first project");
    }
    return pause;
}

/// Opens the project selector on the projects put in `app`, and waits until it has made the tile
/// of every one, the binned ones last.
void openSelectorFilled(test::TestApp& app, int projectCount) {
    // Counting the tiles walks every widget of the window, which grows with them: it waits ten
    // times as long as the last count took, so that counting never costs more than a tenth.
    QElapsedTimer sinceCount;
    qint64 wait = 0;
    const auto allMade = [&] {
        if (sinceCount.isValid() && sinceCount.elapsed() < wait) {
            return false;
        }
        sinceCount.start();
        const bool made =
            app.window().findChildren<DeletedProjectTile*>().size() == projectCount / 10;
        wait = std::max<qint64>(10, sinceCount.restart() * 10);
        return made;
    };
    showProjectSelectorSheet(app.context().projects);
    if (!test::waitUntil(allMade, std::chrono::minutes(5))) {
        throw std::runtime_error("The selector never made every tile");
    }
}

/// The time from opening the project selector on so many projects until it has made the tile of
/// every one.
Milliseconds selectorFillingTime(int projectCount) {
    test::TestApp app;
    putSelectorProjects(app, projectCount);
    return timeOf([&] { openSelectorFilled(app, projectCount); });
}

/// The longest pause of the window's thread as one project is renamed while the project selector
/// stands full of so many.
Milliseconds selectorRenamePause(int projectCount) {
    test::TestApp app;
    putSelectorProjects(app, projectCount);
    openSelectorFilled(app, projectCount);
    Project renamed = *app.state().projects().findProject(u"id-Project 0"_s);
    renamed.name = u"Renamed"_s;
    const Milliseconds pause =
        longestPause(300, [&] { app.state().projects().updateProject(renamed); });
    if (!app->shows(u"Renamed"_s)) {
        throw std::runtime_error("The selector never showed the new name");
    }
    return pause;
}

/// The time of counting the recorded passages of a book of 150 chapters for its header, each
/// chapter with a take on every one of its twenty verses, where takes over any of a passage's
/// verses count for it.
Milliseconds bookHeaderCountCost() {
    constexpr int chapterCount = 150;
    constexpr int verseCount = 20;
    test::TestApp app;
    OrvelAppState& state = app.state();
    state.settings().setShowInclusiveRecordings(true);
    const QString projectId = state.projects().activeProjectId();
    QList<Pericope> passages;
    for (int chapter = 1; chapter <= chapterCount; ++chapter) {
        const QString start = u"19%1"_s.arg(chapter, 3, 10, QChar(u'0'));
        const auto verse = [&start](int number) {
            return start + u"%1"_s.arg(number, 3, 10, QChar(u'0'));
        };
        for (int number = 1; number <= verseCount; ++number) {
            state.takes().addRecording({.id = u"take-%1-%2"_s.arg(chapter).arg(number),
                                        .projectId = projectId,
                                        .pericopeId = u"verse-%1-%2"_s.arg(chapter).arg(number),
                                        .indexReference = verse(number) + u'-' + verse(number)});
        }
        passages.append(
            test::makePericope(u"chapter-%1"_s.arg(chapter), verse(1) + u'-' + verse(verseCount)));
    }
    app->settle();
    return median(rounds, [&] {
        const PassageSummaries summaries(state);
        return timeOf([&] {
            if (summaries.countRecorded(passages) != chapterCount) {
                throw std::runtime_error("The header missed recorded passages");
            }
        });
    });
}

/// Adds so many takes, each with three verses marked, to one passage, and opens its list.
TakeListView& listTakes(test::TestApp& app, int takeCount) {
    const Pericope passage = test::makePericope();
    for (int number = 0; number < takeCount; ++number) {
        TranslationRecording take = test::makeTake(u"take-%1"_s.arg(number), passage.id);
        take.verseMarkers = test::makeMarkers(3);
        take.authorFingerprint = app.state().identities().localFingerprint();
        app.state().takes().addRecording(take);
    }
    app.state().settings().setTabIndex(tabIndex::translate);
    app.state().selection().selectPericope(passage);
    app->settle();
    return app->find<TakeListView>();
}

/// Until a card stands for each of so many takes, once the list has glided down past every card.
void listAllCards(TakeListView& list, int takeCount) {
    // Counting the cards walks every widget of the window: checked at every turn, it would cost
    // as much as the turns themselves.
    QElapsedTimer sinceCount;
    const auto allStand = [&] {
        if (sinceCount.isValid() && sinceCount.elapsed() < 5) {
            return false;
        }
        sinceCount.start();
        return list.findChildren<TakeCard*>().size() == takeCount;
    };
    list.scrollToEnd();
    if (!test::waitUntil(allStand, std::chrono::minutes(5))) {
        throw std::runtime_error("The cards never all stood");
    }
}

/// The time from opening the list of a passage with so many takes until a card stands for each, as
/// after a new take, when the list glides down past every card to the new one.
Milliseconds takeCardsListedCost(int takeCount) {
    test::TestApp app({.install = test::Install::withIdentity});
    TakeListView& list = listTakes(app, takeCount);
    return timeOf([&] { listAllCards(list, takeCount); });
}

/// The time of renaming one take while a card stands for each of so many, until the window has
/// shown it.
Milliseconds takeRenamedCost(int takeCount) {
    test::TestApp app({.install = test::Install::withIdentity});
    listAllCards(listTakes(app, takeCount), takeCount);
    int round = 0;
    return median(rounds, [&] {
        return timeOf([&] {
            app.state().takes().renameRecording(u"take-0"_s, u"Renamed %1"_s.arg(++round));
            app->settle();
        });
    });
}

void run(Report& report) {
    // The selector opens with a sheet full of tiles and makes the others a batch per turn: three
    // to five times as long a pause for a hundred times the projects, where making every tile at
    // once cost over two hundred times, a minute on the debug build.
    report(growth(u"project selector opened: longest pause, 30,000 projects against 300"_s,
                  selectorOpeningPause, 30'000, 300, 8));
    // Each batch lays out the page of tiles it adds to and the column of pages, not every tile
    // made before: ten times the projects take about thirteen times as long, some seven seconds
    // on two cores, where laying out every tile for each batch took ninety times, a minute and a
    // half.
    report(growth(u"project selector filled: every tile made, 30,000 projects against 3,000"_s,
                  selectorFillingTime, 30'000, 3'000, 20));
    // A tile shows its name again only when that or its mark has changed: some six times as long
    // for ten times the projects, where setting every tile anew took fourteen, a third of a second.
    report(growth(
        u"project selector, a project renamed: longest pause, 30,000 projects against 3,000"_s,
        selectorRenamePause, 30'000, 3'000, 10));
    const auto [refreshed, moved] = organizingCosts(3'000);
    const auto [fewRefreshed, fewMoved] = organizingCosts(30);
    // The rows are made as they scroll into view, so a refresh costs about the same however many
    // passages there are, where one that reached every row cost nearly a hundred times as much.
    report(u"organise mode refreshed, 3,000 passages against 30"_s, refreshed, fewRefreshed, 5);
    // A move still writes the whole order, but shows only the rows listed and sums up no passage
    // again: about 5 times as much, where one that did cost about 17.
    report(u"passage moved in organise mode, 3,000 against 30"_s, moved, fewMoved, 10);
    // The query is folded once for the whole list, where each passage folded it again: a letter
    // typed near the field's 10,000 cost some 60 times one typed near 10.
    report(growth(u"letter typed in a search of 10,000 letters against 10, in 6,000 own passages"_s,
                  searchKeyCost, 10'000, 10, 5));
    // The glossary's stored text takes the term's new entry in place, rather than being put
    // together again from every term's: about half of what that cost, which was a hundred times.
    report(growth(u"one key term saved, of 40,000 against 400"_s, termSaveCost, 40'000, 400, 75));
    // Every project keeps its pins under a scope of its own, and a pin writes them all: about 80
    // times as much for a hundred times the projects, where a writer that checked each scope
    // against those before it cost 600 times.
    report(growth(u"reference pinned, 3,000 projects' pins against 30"_s, pinCost, 3'000, 30, 150));
    report(growth(u"start on an outdated glossary, 40,000 terms against 400"_s,
                  outdatedGlossaryStartCost, 40'000, 400, std::nullopt));
    report({.name = u"5,000 terms seeded: longest pause, on a worker against on the window"_s,
            .measured = seedingPause(5'000, true).count(),
            .baseline = seedingPause(5'000, false).count(),
            .limit = std::nullopt});
    report(growth(u"deletions resumed: longest pause, 5,000 takes against 50"_s,
                  resumedDeletionsPause, 5'000, 50, std::nullopt));
    report({.name = u"workbook's takes gathered, 2,000 on the same verses against 200"_s,
            .measured = trackingCost(2'000).count(),
            .baseline = trackingCost(200).count(),
            // Each take copied once: ten times the takes cost about ten times as much, where
            // copying them again for every passage cost over a hundred.
            .limit = 20});
    // Only a card that is on its way is filled, from the takes as they were gathered at the last
    // change, and the cards that stand are left as they are: about 15 times as much for ten times
    // the takes, where gathering every take and filling every standing card again as each new
    // card came cost about a hundred times.
    report(growth(u"take cards listed, 400 takes against 40"_s, takeCardsListedCost, 400, 40, 40));
    // A card whose take and surroundings are as they were is left as it is: about four times as
    // much for ten times the cards, where filling every card again cost about twelve times.
    report(growth(u"one take renamed, 500 take cards standing against 50"_s, takeRenamedCost, 500,
                  50, 8));
    // Every passage is set against the references of its book, each parsed once when it came
    // into use: about a fifth of a frame, where parsing both again for every pair cost three
    // frames.
    report(againstAFrame(u"book header counted over 3,000 verse takes, against a frame"_s,
                         bookHeaderCountCost(), 0.5));
}

} // namespace
} // namespace orvel::bench

int main(int argc, char** argv) {
    return orvel::bench::runBenchmark(argc, argv, {.onALaptop = "large-projects", .widgets = true},
                                      orvel::bench::run);
}
