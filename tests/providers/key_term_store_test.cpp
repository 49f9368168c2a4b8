/*
 * Drives a whole test install through its key term store, project store and importer, and then
 * looks at what the memory, the preference rows and the folder `project_key_terms` hold. Most
 * tests share project `p1` and the term `new`: they save or merge, call `settle` before they look
 * at rows or files, and call `restart` to see what a new load makes of the stored rows. The sweep
 * tests plant recordings of a chosen age and let the sweep decide which go, by age and by whether
 * a term or draft names them. The draft tests work on JSON files in `project_key_term_drafts`,
 * whose names are made from the project's id and the term's id.
 */
#include "providers/key_terms/key_term_store.h"

#include "platform/preferences/preference_store.h"
#include "providers/projects/project_importer.h"
#include "providers/projects/project_store.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/json.h"

#include <QDir>

namespace orvel {
namespace {

using test::await;
using testing::ElementsAre;
using Reason = KeyTermException::Reason;

class KeyTerms : public testing::Test {
protected:
    // The members are built before this body runs, in the order of their declaration, so the ids
    // and the install are ready here. The project it creates becomes the active one, which
    // `stored` relies on.
    KeyTerms() {
        install->projects().createProject(test::makeProject(projectId));
        // A change of project starts a sweep, which must not see what the test sets up.
        await(store().sweepProjectKeyTermAudioOrphans());
        install.settle();
    }

    KeyTermStore& store() { return install->keyTerms(); }
    ProjectKeyTermDraftStore& drafts() { return store().drafts(); }
    // Reads the active project in memory, not the preference rows, so a test has to restart the
    // install first to see what was really stored. The pointer is dereferenced unchecked, so some
    // project must be active. Creating another project makes that one active, and this then looks
    // there.
    ProjectKeyTerm stored() { return install->projects().activeProject()->keyTerms.value(termId); }

    // The smallest term that a save accepts: an id and a source label. With no path given it names
    // no recording, so saving it over a term with audio takes the audio away.
    ProjectKeyTerm grace(const QString& audioPath = {}) const {
        return {
            .id = termId, .term = {.label = u"Grace"_s}, .translation = {.audioPath = audioPath}};
    }

    // Turns the refusal into a value that can be compared. Nothing returned means that the save
    // went through, so a call that expects no refusal also changes the glossary. Only a
    // `KeyTermException` is caught; any other exception fails the test.
    std::optional<Reason> refusalOf(const QList<ProjectKeyTerm>& terms,
                                    KeyTermSaveOptions options = {}) {
        try {
            store().saveProjectKeyTerms(terms, projectId, options);
            return std::nullopt;
        } catch (const KeyTermException& refusal) {
            return refusal.reason();
        }
    }

    // Plants a recording whose modification time lies `age` before the install's own clock, not
    // the machine's. The default of an hour is old enough for the sweep to take the file if
    // nothing names it.
    QString makeAudio(const QString& name, std::chrono::seconds age = 1h) {
        QFile file(test::makeFile(install.supportPath(u"project_key_terms/"_s + name)));
        // A file's time can only be set while it is open, and this mode opens it without emptying
        // it.
        file.open(QFile::ReadWrite);
        file.setFileTime((install.clock().now() - age).toDateTime(), QFile::FileModificationTime);
        return file.fileName();
    }

    const QString projectId = u"p1"_s;
    const QString termId = u"new"_s;
    test::TestInstall install;
};

// The good term stands first in each list, so a save that stored terms while still checking the
// rest would leave it behind. An id of one space counts as blank, and a term without a label has a
// blank source.
TEST_F(KeyTerms, OneBadTermSavesNone) {
    EXPECT_EQ(refusalOf({grace(), {.id = u" "_s}}), Reason::blankId);
    EXPECT_EQ(refusalOf({grace(), {.id = u"other"_s}}), Reason::blankSource);
    EXPECT_TRUE(store().activeProjectKeyTerms().isEmpty());
}

TEST_F(KeyTerms, ASourcedTermKeepsItsSourceSideAndGathersRanges) {
    ProjectKeyTerm term = grace();
    term.sources = {FiaTermSource{.language = u"eng"_s, .name = u"grace"_s}};
    term.passageRefs = {{1, 1}, {2, 2}};
    store().saveProjectKeyTerm(term, projectId);

    // One range is new and one is there already. The save joins them to the stored ones, drops the
    // duplicate and sorts: 1, 2 and then 3, 1 give 1, 2, 3.
    term.passageRefs = {{3, 3}, {1, 1}};
    store().saveProjectKeyTerm(term, projectId);
    EXPECT_EQ(stored().passageRefs, (QList<TermPassageRange>{{1, 1}, {2, 2}, {3, 3}}));
    // With this option the given ranges replace the stored ones instead of joining them, so 2
    // goes. They are still sorted, from 3, 1 to 1, 3.
    store().saveProjectKeyTerm(term, projectId, {.replaceSeededPassages = true});
    EXPECT_EQ(stored().passageRefs, (QList<TermPassageRange>{{1, 1}, {3, 3}}));

    // The label belongs to the source side, which a term with sources may not change once it is
    // stored.
    term.term.label = u"Mercy"_s;
    EXPECT_EQ(refusalOf({term}), Reason::sourceChanged);
}

TEST_F(KeyTerms, ALargeSaveIsEncodedApartAndNeverUndoesATermSavedMeanwhile) {
    const QList<ProjectKeyTerm> terms = {grace(),
                                         {.id = u"faith"_s, .term = {.label = u"Faith"_s}}};
    // The call returns before the glossary changes. The terms appear only once the task has been
    // awaited.
    QCoro::Task<bool> saving = store().saveProjectKeyTermsApart(terms, projectId);
    EXPECT_TRUE(store().activeProjectKeyTerms().isEmpty()) << "saved once encoded, on a worker";
    EXPECT_TRUE(await(std::move(saving)));
    EXPECT_THAT(store().activeProjectKeyTerms().keys(), ElementsAre(termId, u"faith"_s));
    // What the worker encoded is what gets stored, so the terms have to be read back from the rows
    // as well as from memory.
    install.restart();
    EXPECT_THAT(store().activeProjectKeyTerms().keys(), ElementsAre(termId, u"faith"_s));

    ProjectKeyTerm edited = stored();
    edited.term.label = u"Mercy"_s;
    // This save starts from the glossary as it was before the edit on the next line. When its
    // encoding is done the glossary has moved on, so it stores nothing and yields false, without
    // an exception. A caller has to look at the result to know that its terms were not saved.
    QCoro::Task<bool> stale = store().saveProjectKeyTermsApart({grace()}, projectId);
    store().saveProjectKeyTerm(edited, projectId);
    EXPECT_FALSE(await(std::move(stale)));
    EXPECT_EQ(stored().term.label, u"Mercy"_s);

    EXPECT_THROW(await(store().saveProjectKeyTermsApart(terms, u"gone"_s)), KeyTermException);
    // The project exists when the save begins and is gone when it would be stored. That has to end
    // in the same exception as a project that never existed, and must not bring the project back.
    QCoro::Task<bool> orphaned = store().saveProjectKeyTermsApart(terms, projectId);
    install->projects().removeProject(projectId);
    EXPECT_THROW(await(std::move(orphaned)), KeyTermException);
}

TEST_F(KeyTerms, ADeletionHoldsWhenTheClockWentBackAndASaveRevives) {
    store().saveProjectKeyTerm(grace(), projectId);
    // The deletion now happens an hour before the time at which the term was saved. If the later
    // time simply won, the term would outlive its own deletion.
    install.clock().advance(-1h);
    store().deleteProjectKeyTerm(termId, projectId);
    EXPECT_TRUE(stored().isDeleted());

    // A deleted term stays in the glossary as a tombstone. It does not count as existing when the
    // caller requires that, but a plain save over it makes it a live term again.
    EXPECT_EQ(refusalOf({grace()}, {.requireExisting = true}), Reason::termGone);
    EXPECT_EQ(refusalOf({grace()}), std::nullopt);
    EXPECT_FALSE(stored().isDeleted());
}

TEST_F(KeyTerms, AudioIsStoredRelativeAndGoesWhenItIsReplaced) {
    // Both files are brand new, and the sweep spares new files, so the first one can only go
    // because its term now names another recording.
    const QString first = makeAudio(u"first.m4a"_s, 0s);
    const QString second = makeAudio(u"second.m4a"_s, 0s);
    store().saveProjectKeyTerm(grace(first), projectId);
    store().saveProjectKeyTerm(grace(second), projectId);
    install.settle();
    EXPECT_FALSE(QFile::exists(first));
    // The quotation mark directly before the folder's name shows that the path is stored relative
    // to the support folder. After the restart the same term gives the full path again.
    EXPECT_TRUE(install.preferences().getString(u"projects"_s)->contains(u"\"project_key_terms/"));

    install.restart();
    EXPECT_EQ(stored().translation.audioPath, second);
    EXPECT_TRUE(QFile::exists(second));
}

TEST_F(KeyTerms, AGlossaryStoredWithWholeAudioPathsIsStoredAsTodayAfterTheStart) {
    const QString audio = makeAudio(u"grace.m4a"_s, 0s);
    store().saveProjectKeyTerm(grace(audio), projectId);
    install.settle();
    // Looks the row up afresh at each call. If there is none, the JSON is empty and the
    // replacement below changes nothing, which the `ASSERT_NE` then reports.
    const auto row = [this] {
        for (PreferenceRow row : install.preferences().rows(u"projects"_s)) {
            if (row.id == projectId) {
                return row;
            }
        }
        return PreferenceRow();
    };
    PreferenceRow older = row();
    const QByteArray today = older.json;
    // Builds the row as it would look with a full path in it. The check that follows makes sure
    // that the text to replace was found, for otherwise the test would pass without testing
    // anything.
    older.json.replace("\"project_key_terms/grace.m4a\"", '"' + audio.toUtf8() + '"');
    ASSERT_NE(older.json, today);
    install.preferences().putRow(u"projects"_s, older);
    install.settle();

    install.restart();
    // The load itself brings the row into the relative form. This waits for that write, after
    // which the row must match byte for byte.
    install.settle();
    EXPECT_EQ(row().json, today);
    EXPECT_EQ(stored().translation.audioPath, audio);
}

TEST_F(KeyTerms, ALaterTermWhoseAudioDidNotArriveLeavesTheLocalOne) {
    store().saveProjectKeyTerm(grace(makeAudio(u"own.m4a"_s)), projectId);
    ProjectKeyTerm incoming = grace();
    // An update time after the local one lets the incoming term win the merge, so that only the
    // last argument decides between the two calls.
    incoming.updatedAt = install.clock().now() + 1h;

    // The last argument holds the ids of terms whose recordings did not arrive. Named there, the
    // term leaves the local one with its audio untouched. The same term merged again without that
    // mark is applied, and as it has no recording, the local one goes.
    test::await(
        install->projectImports().mergeIncomingKeyTerms(projectId, {{termId, incoming}}, {termId}));
    EXPECT_TRUE(stored().translation.hasAudio());
    test::await(
        install->projectImports().mergeIncomingKeyTerms(projectId, {{termId, incoming}}, {}));
    EXPECT_FALSE(stored().translation.hasAudio());
}

TEST_F(KeyTerms, DeletingAProjectTakesOnlyTheAudioThatNoOtherProjectsTermNames) {
    const QString shared = makeAudio(u"shared.m4a"_s);
    const QString own = makeAudio(u"own.m4a"_s);
    // One recording hangs on the translation and the other on the remark, so the deletion has to
    // gather both kinds. The second project names only the shared file, which therefore stays.
    store().saveProjectKeyTerms(
        {grace(shared),
         {.id = u"peace"_s, .term = {.label = u"Peace"_s}, .remark = {.audioPath = own}}},
        projectId);
    install->projects().createProject(test::makeProject(u"p2"_s));
    store().saveProjectKeyTerm(grace(shared), u"p2"_s);
    install.settle();

    install->deleteProject(projectId);
    install.settle();
    EXPECT_TRUE(QFile::exists(shared));
    EXPECT_FALSE(QFile::exists(own));
}

TEST_F(KeyTerms, AHandMadeGlossaryLoadsAndItsDeletionsReachNoFileOutsideTheMediaFolders) {
    const QString outside = test::makeFile(install.outsidePath(u"thesis.odt"_s));
    const QString link = install.supportPath(u"project_key_terms/link.m4a"_s);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(link).path()));
    ASSERT_TRUE(QFile::link(outside, link));
    // A relative path that leads from the media folder up and out to the outside file. It reaches
    // the file by its text alone, while the link above reaches it through the file system.
    const QString climbing =
        QDir(install.supportPath(u"project_key_terms"_s)).relativeFilePath(outside);

    PreferenceRow row = install.preferences().rows(u"projects"_s).at(0);
    Json project = parseJson(row.json);
    // Malformed values must not cost the whole glossary. Of the two entries `a` the later one
    // counts, `b` is kept although most of its fields have the wrong type, `c` is dropped because
    // it is no object, and `d` keeps its label beside ranges that cannot be read.
    project["keyTerms"] = parseJson(R"({
        "a": {"id": 5, "translation": {"audioPath": 5, "audioDurationMs": 1e300}},
        "a": {"term": {"label": "Grace"}, "translation": {"audioPath": "project_key_terms/link.m4a"}},
        "b": {"term": "Faith", "remark": {"text": 7, "audioPath": "project_key_terms/CLIMB"},
              "sources": {"kind": "fiaTerm"}, "passageRefs": "1-2", "createdAt": 5,
              "deletedAt": [], "xUnknownAudio": [7, {"field": "f", "path": "OUTSIDE"}]},
        "c": 7,
        "d": {"term": {"label": "Peace"}, "passageRefs": ["1-99999999999999999999", null]}
    })"_ba.replace("CLIMB", climbing.toUtf8())
                                        .replace("OUTSIDE", outside.toUtf8()));
    // A label of a million characters has to load too, as the keys checked below show.
    project["keyTerms"]["e"] = {{"term", {{"label", std::string(1'000'000, 'x')}}}};
    row.json = toJsonBytes(project);
    install.preferences().putRow(u"projects"_s, row);
    install.restart();

    const KeyTermMap terms = install->projects().activeProject()->keyTerms;
    ASSERT_EQ(terms.keys(), (QStringList{u"a"_s, u"b"_s, u"d"_s, u"e"_s}));
    // The path is kept as the link's own, not as the file it leads to. The climbing path of `b`
    // stays as it was written and is not made a full path.
    EXPECT_EQ(terms.value(u"a"_s).translation.audioPath, link);
    EXPECT_EQ(terms.value(u"b"_s).remark.audioPath, u"project_key_terms/"_s + climbing);
    // `terms` is a copy, so the deletions do not disturb this loop. Each of them, and the sweep
    // after them, gets a chance to reach the outside file through a recording's path.
    for (const QString& id : terms.keys()) {
        store().deleteProjectKeyTerm(id, projectId);
    }
    install.settle();
    await(store().sweepProjectKeyTermAudioOrphans());
    install.settle();
    EXPECT_TRUE(QFile::exists(outside));
}

TEST_F(KeyTerms, TheSweepTakesOnlyOldFilesThatNothingNames) {
    store().saveProjectKeyTerm(grace(makeAudio(u"term.m4a"_s, 0s)), projectId);
    // The draft names its recording before the file exists. From then on only this draft stands
    // between the file and the sweep.
    await(
        drafts().write({.projectId = projectId,
                        .termId = termId,
                        .remarkAudioPath = install.supportPath(u"project_key_terms/draft.m4a"_s)}));
    // Every file is made an hour old, `term.m4a` included, so that age protects none of them. The
    // one in the subfolder is named by nothing and still stays, because the sweep does not go into
    // subfolders.
    for (const QString& name : {u"term.m4a"_s, u"draft.m4a"_s, u"orphan.m4a"_s, u"sub/old.m4a"_s}) {
        makeAudio(name);
    }
    // Nothing names this one either, but it is only five minutes old. It stays, while the orphan
    // of an hour goes.
    makeAudio(u"fresh.m4a"_s, 300s);

    await(store().sweepProjectKeyTermAudioOrphans());
    EXPECT_THAT(QDir(install.supportPath(u"project_key_terms"_s)).entryList({u"*.m4a"_s}),
                ElementsAre("draft.m4a", "fresh.m4a", "term.m4a"));
    EXPECT_TRUE(QFile::exists(install.supportPath(u"project_key_terms/sub/old.m4a"_s)));
}

TEST_F(KeyTerms, TheSweepKeepsWhatATermNamesThroughALink) {
    const QString toFile = install.outsidePath(u"translation.m4a"_s);
    const QString throughFolder = install.outsidePath(u"terms/remark.m4a"_s);
    // A link can only be made in a folder that exists.
    ASSERT_TRUE(QDir().mkpath(install.outsidePath({})));
    ASSERT_TRUE(QFile::link(makeAudio(u"translation-file.m4a"_s), toFile));
    // This links the whole media folder, so the remark's path runs through a linked folder, while
    // the translation's path is itself a link to a file. Neither path's text lies in the media
    // folder, so the sweep has to compare the files that paths lead to.
    ASSERT_TRUE(
        QFile::link(QFileInfo(makeAudio(u"remark.m4a"_s)).path(), install.outsidePath(u"terms"_s)));
    ProjectKeyTerm term = grace(toFile);
    term.remark.audioPath = throughFolder;
    store().saveProjectKeyTerm(term, projectId);
    // Shows that the sweep really ran. Without it, a sweep that did nothing would pass.
    const QString orphan = makeAudio(u"orphan.m4a"_s);

    await(store().sweepProjectKeyTermAudioOrphans());
    EXPECT_THAT(QDir(install.supportPath(u"project_key_terms"_s)).entryList({u"*.m4a"_s}),
                ElementsAre("remark.m4a", "translation-file.m4a"));
    EXPECT_FALSE(QFile::exists(orphan));
}

// What a tombstone, a field of a newer version or a project in the bin names may come back, and a
// glossary copied from another computer names its files under that computer's folder.
TEST_F(KeyTerms, TheSweepKeepsEveryFileThatAnyTermStillNames) {
    for (const QString& name : {u"tomb"_s, u"newer"_s, u"binned"_s, u"copied"_s, u"orphan"_s}) {
        makeAudio(name + u".m4a"_s);
    }
    // The row is edited as JSON, because the entries below include a field that this program does
    // not know and a path from another computer.
    PreferenceRow row = install.preferences().rows(u"projects"_s).at(0);
    Json project = parseJson(row.json);
    // The full path of `moved` leads nowhere on this computer. The local `copied.m4a` is kept all
    // the same, because the end of that path names it.
    project["keyTerms"] = parseJson(R"({
        "gone": {"id": "gone", "term": {"label": "Gone"}, "deletedAt": "2025-03-03T00:00:00.000Z",
                 "translation": {"audioPath": "project_key_terms/tomb.m4a"}},
        "sign": {"id": "sign", "term": {"label": "Sign"},
                 "xUnknownAudio": [{"field": "gesture", "path": "project_key_terms/newer.m4a"}]},
        "moved": {"id": "moved", "term": {"label": "Moved"},
                  "remark": {"audioPath": "/media/old/orvel/project_key_terms/copied.m4a"}}
    })");
    row.json = toJsonBytes(project);
    install.preferences().putRow(u"projects"_s, row);
    // The same JSON with another id and a deletion time becomes a second project, one in the bin.
    // The sweep has to ask its terms too, not only those of the active project.
    project["id"] = "binned";
    project["deletedAt"] = "2025-03-04T00:00:00.000Z";
    project["keyTerms"] = parseJson(R"({"b": {"id": "b", "term": {"label": "B"},
        "translation": {"audioPath": "project_key_terms/binned.m4a"}}})");
    install.preferences().putRow(u"projects"_s, {.id = u"binned"_s, .json = toJsonBytes(project)});
    install.restart();

    await(store().sweepProjectKeyTermAudioOrphans());
    EXPECT_THAT(QDir(install.supportPath(u"project_key_terms"_s)).entryList({u"*.m4a"_s}),
                ElementsAre("binned.m4a", "copied.m4a", "newer.m4a", "tomb.m4a"));
}

TEST_F(KeyTerms, TheSweepLeavesAFolderThatIsALink) {
    const QString elsewhere = install.supportPath(u"elsewhere"_s);
    const QString kept = makeAudio(u"kept.m4a"_s);
    // The real folder moves away and a link takes its place. The recording in it is old and
    // unnamed, so an ordinary folder would lose it.
    ASSERT_TRUE(QDir().rename(QFileInfo(kept).path(), elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, install.supportPath(u"project_key_terms"_s)));

    await(store().sweepProjectKeyTermAudioOrphans());
    EXPECT_TRUE(QFile::exists(elsewhere + u"/kept.m4a"_s));
}

TEST_F(KeyTerms, NothingIsSweptWhileAnEditorIsOpenOrADraftOrProjectIsUnreadable) {
    const QSet<QString> scratch;
    // The first of three reasons to hold back. The orphan is checked only at the end, which is
    // enough, as a file that one of the sweeps took would not come back.
    store().editorSession().open(scratch);
    const QString orphan = makeAudio(u"orphan.m4a"_s);
    await(store().sweepProjectKeyTermAudioOrphans());

    // The draft is there before the editor closes, so at no moment is the sweep without a reason
    // to hold back. What an unreadable draft names is unknown, so any file could be one that it
    // needs.
    const QString draft =
        test::makeFile(install.supportPath(u"project_key_term_drafts/a.b.json"_s));
    store().editorSession().close(scratch);
    await(store().sweepProjectKeyTermAudioOrphans());

    // Likewise the broken project is loaded before the draft is removed, so the last sweep is held
    // back by the project alone.
    install.preferences().putRow(u"projects"_s, {.id = u"damaged"_s, .json = "{"});
    install.restart();
    QFile::remove(draft);
    await(store().sweepProjectKeyTermAudioOrphans());
    EXPECT_TRUE(QFile::exists(orphan));
}

TEST_F(KeyTerms, NothingIsSweptAfterAStoreThatCouldNotBeRead) {
    const QString orphan = makeAudio(u"orphan.m4a"_s);
    install.settle();
    test::ScriptedDisk& disk = install.disk();
    // The empty owner makes a pointer that does not own the disk, which stays with the install and
    // is not deleted along with these preferences.
    PreferenceStore preferences({std::shared_ptr<void>(), &disk});
    disk.setUnreadable(true);
    // This state loads nothing, so it knows of no term, and every recording would look like an
    // orphan to it.
    OrvelAppState state(preferences, install.folders(), install.assets(), install.clock());
    await(state.initialLoadComplete());
    await(state.keyTerms().sweepProjectKeyTermAudioOrphans());
    EXPECT_TRUE(QFile::exists(orphan));

    // Once the load succeeds the same sweep takes the file, so it was the failed load that held it
    // back before.
    disk.setUnreadable(false);
    state.retryInitialLoad();
    await(state.awaitInitialLoad());
    await(state.keyTerms().sweepProjectKeyTermAudioOrphans());
    EXPECT_FALSE(QFile::exists(orphan));
}

TEST_F(KeyTerms, TheSweepAfterTheLoadWaitsForItAndKeepsWhatAStoredTermNames) {
    const QString named = makeAudio(u"term.m4a"_s);
    store().saveProjectKeyTerm(grace(named), projectId);
    const QString orphan = makeAudio(u"orphan.m4a"_s);
    install.settle();

    OrvelAppState state(install.preferences(), install.folders(), install.assets(),
                        install.clock());
    // The sweep is asked for while the load is still under way, as the next line makes sure. One
    // that ran at once would know no terms and would take `term.m4a` too.
    auto sweep = state.sweepAfterLoad();
    ASSERT_FALSE(state.isInitialLoadDone());
    await(std::move(sweep));
    EXPECT_TRUE(QFile::exists(named));
    EXPECT_FALSE(QFile::exists(orphan));
}

TEST_F(KeyTerms, AGlossaryLeftStoredAtTheLoadKeepsEveryTermAndEveryEdit) {
    const QString audio = makeAudio(u"grace.m4a"_s);
    store().saveProjectKeyTerms({grace(audio),
                                 {.id = u"peace"_s, .term = {.label = u"Peace"_s}},
                                 {.id = u"gone"_s, .term = {.label = u"Gone"_s}}},
                                projectId);
    store().deleteProjectKeyTerm(u"gone"_s, projectId);
    install.settle();
    const KeyTermMap saved = install->projects().activeProject()->keyTerms;
    const auto terms = [this]() -> const KeyTermMap& {
        return install->projects().activeProject()->keyTerms;
    };

    // After a load the terms stay in their stored form until something needs them. The checks of
    // `isDecoded` make sure that the edits after them really meet a glossary in that form.
    install.restart();
    ASSERT_FALSE(terms().isDecoded());
    // Copies the project and stores it under a new name without looking at its terms, which must
    // come through unchanged, tombstone included.
    Project renamed = *install->projects().activeProject();
    renamed.name = u"Renamed"_s;
    install->projects().updateProject(renamed);
    install.settle();
    install.restart();
    EXPECT_EQ(terms(), saved);

    // Starts again from a glossary that is not decoded, this time to change single terms in it.
    // The terms keep their order, and the deleted ones stay as tombstones.
    install.restart();
    ASSERT_FALSE(terms().isDecoded());
    ProjectKeyTerm edited = grace(audio);
    edited.translation.text = u"Gnade"_s;
    store().saveProjectKeyTerm(edited, projectId);
    store().deleteProjectKeyTerm(u"peace"_s, projectId);
    install.settle();
    install.restart();
    EXPECT_EQ(terms().keys(), (QStringList{termId, u"peace"_s, u"gone"_s}));
    EXPECT_EQ(terms().value(termId).translation.text, u"Gnade"_s);
    EXPECT_EQ(terms().value(termId).translation.audioPath, audio);
    EXPECT_TRUE(terms().value(u"peace"_s).isDeleted());
    EXPECT_TRUE(terms().value(u"gone"_s).isDeleted());
    EXPECT_TRUE(QFile::exists(audio));
}

TEST_F(KeyTerms, ADraftIsStoredInItsKeyOrderWithRelativeAudio) {
    const QString file = install.supportPath(u"project_key_term_drafts/cDE.bmV3.json"_s);
    const ProjectKeyTermDraft draft{.projectId = projectId,
                                    .termId = termId,
                                    .sourceText = u" Grace"_s,
                                    .remarkAudioPath =
                                        install.supportPath(u"project_key_terms/r.m4a"_s),
                                    .remarkAudioDurationMs = 1200};
    await(drafts().write(draft));
    // Compares the whole file, so the order of the keys counts. Empty texts are written, the blank
    // before the source text is kept and the path becomes relative. Reading the draft back gives
    // the full path again.
    EXPECT_EQ(readFile(file), R"({"projectId":"p1","termId":"new","sourceText":" Grace",)"
                              R"("translationText":"","remarkText":"",)"
                              R"("remarkAudioPath":"project_key_terms/r.m4a",)"
                              R"("remarkAudioDurationMs":1200})");
    EXPECT_EQ(await(drafts().loadFor(projectId, termId)).draft, draft);
}

TEST_F(KeyTerms, ADraftIsFoundInItsTemporarySiblingAndInTheOlderSingleFile) {
    const QByteArray draft = R"({"projectId":"p1","termId":"new","sourceText":" Gr"})";
    const QString ownFile = install.supportPath(u"project_key_term_drafts/cDE.bmV3.json"_s);
    // Either place alone is enough to find the draft, and `readAll` counts it once.
    for (const QString& path :
         {ownFile + u".tmp"_s, install.supportPath(u"project_key_term_draft.json"_s)}) {
        test::makeFile(path, draft);
        EXPECT_EQ(await(drafts().loadFor(projectId, termId)).draft.value().sourceText, u" Gr"_s);
        EXPECT_EQ(await(drafts().readAll()).drafts.size(), 1);

        await(drafts().clear(projectId, termId));
        // Both places are checked, so that a draft moved into its own file by the reads cannot
        // escape the clearing.
        EXPECT_FALSE(QFile::exists(path) || QFile::exists(ownFile));
    }
}

TEST_F(KeyTerms, WhatAKilledDraftWriteLeftGoesAndEveryDraftStays) {
    const QString folder = install.supportPath(u"project_key_term_drafts/"_s);
    const QByteArray typed = R"({"projectId":"p1","termId":"new","sourceText":" Gr"})";
    const QStringList abandoned{u"cDE.bmV3.json.dprVEa"_s, u"cDE.Z3JhY2U.json.QwErTy"_s};
    // A draft, the sibling of an older version's write, and names that only look like a write's.
    const QStringList kept{u"cDE.bmV3.json"_s, u"cDE.ZmFpdGg.json.tmp"_s, u"cDE.bmV3.json.dprVE1"_s,
                           u"cDE.bmV3.m4a.dprVEa"_s, u".json.dprVEa"_s};
    // All the files hold the same bytes, so only their names can tell what an interrupted write
    // left. Such a name is a draft's file name followed by a dot and six letters. One with a digit
    // there, one that is not JSON and one with nothing before `.json` do not match.
    for (const QString& name : abandoned + kept) {
        test::makeFile(folder + name, typed);
    }
    // The two are the draft in its own file and the one in the `.tmp` sibling.
    EXPECT_EQ(await(drafts().readAll()).drafts.size(), 2);
    for (const QString& name : abandoned) {
        EXPECT_FALSE(QFile::exists(folder + name)) << name.toStdString();
    }
    for (const QString& name : kept) {
        EXPECT_TRUE(QFile::exists(folder + name)) << name.toStdString();
    }
}

TEST_F(KeyTerms, AnOlderDraftThatCannotBeReadStaysAndOneThatIsOutdatedGoes) {
    const QString older = install.supportPath(u"project_key_term_draft.json"_s);
    test::makeFile(older, "{\"projectId\":");
    // Nobody can tell whose draft the broken file holds. The index reports it, but loading one
    // term's draft gives neither a draft nor a failure, so the editor of that term is not held up.
    EXPECT_TRUE(await(drafts().readAll()).someUnreadable);
    const ProjectKeyTermDraftLoad load = await(drafts().loadFor(projectId, termId));
    EXPECT_FALSE(load.draft || load.failed);
    EXPECT_TRUE(QFile::exists(older));

    // Now the term has a draft of its own, and the older file holds a readable one for the same
    // term. The term's own file wins and the older one is removed.
    test::makeFile(install.supportPath(u"project_key_term_drafts/cDE.bmV3.json"_s),
                   R"({"projectId":"p1","termId":"new","sourceText":"own"})");
    test::makeFile(older, R"({"projectId":"p1","termId":"new","sourceText":"older"})");
    const ProjectKeyTermDraftIndex index = await(drafts().readAll());
    EXPECT_FALSE(index.someUnreadable);
    ASSERT_EQ(index.drafts.size(), 1);
    EXPECT_EQ(index.drafts.front().sourceText, u"own"_s);
    EXPECT_FALSE(QFile::exists(older));
}

TEST_F(KeyTerms, ATermOfAnyIdHasADraft) {
    const QString folder = install.supportPath(u"project_key_term_drafts"_s);
    // Up to 179 bytes, the id's encoding fits a file's name as it is.
    for (const qsizetype length : {179, 180, 2000}) {
        const QString id(length, u'g');
        await(drafts().write({.projectId = projectId, .termId = id, .sourceText = u"Grace"_s}));
        EXPECT_EQ(await(drafts().loadFor(projectId, id)).draft.value().sourceText, u"Grace"_s);
        EXPECT_EQ(await(drafts().readAll()).drafts.size(), 1);
        // Only the id of 179 characters is visible in the file's name. The longer ones are stored
        // under a name made in another way, yet load, index and clear still find them.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).value(0).startsWith(u"cDE.Z2dn"_s),
                  length == 179);
        await(drafts().clear(projectId, id));
        EXPECT_TRUE(QDir(folder).isEmpty()) << length;
    }
}

TEST_F(KeyTerms, ADraftTooLargeToBeOursIsReportedAndKept) {
    const QString file =
        test::makeFile(install.supportPath(u"project_key_term_drafts/cDE.bmV3.json"_s),
                       R"({"projectId":"p1","termId":"new","sourceText":")" +
                           QByteArray(5 * 1024 * 1024, 'a') + R"("})");
    EXPECT_TRUE(await(drafts().loadFor(projectId, termId)).failed);
    EXPECT_TRUE(await(drafts().readAll()).someUnreadable);
    // Clearing leaves a file that could not be read as a draft, so what it holds is not lost.
    await(drafts().clear(projectId, termId));
    EXPECT_TRUE(QFile::exists(file));
}

// The editor hears of a draft too large to be read back, and the last one stays readable.
TEST_F(KeyTerms, ADraftTooLargeToBeReadBackIsNeverWritten) {
    await(drafts().write({.projectId = projectId, .termId = termId, .sourceText = u"Grace"_s}));
    const ProjectKeyTermDraft huge{
        .projectId = projectId, .termId = termId, .sourceText = QString(5 * 1024 * 1024, u'a')};
    // The write is refused before the file is replaced, so the shorter draft from above can still
    // be loaded.
    EXPECT_THROW(await(drafts().write(huge)), FileError);
    const ProjectKeyTermDraftLoad load = await(drafts().loadFor(projectId, termId));
    EXPECT_FALSE(load.failed);
    EXPECT_EQ(load.draft.value().sourceText, u"Grace"_s);
}

TEST_F(KeyTerms, ADraftOfAnotherTermIsReportedAndNeverCleared) {
    // The file's name stands for `p1`, but its content names `p2`. The content is checked against
    // the ids asked for, so it is neither handed out as this term's draft nor deleted as such.
    const QString file =
        test::makeFile(install.supportPath(u"project_key_term_drafts/cDE.bmV3.json"_s),
                       R"({"projectId":"p2","termId":"new"})");
    EXPECT_TRUE(await(drafts().loadFor(projectId, termId)).failed);
    await(drafts().clear(projectId, termId));
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(KeyTerms, AClearNeverOvertakesTheWritesBeforeIt) {
    for (int i = 0; i < 10; ++i) {
        // None of these writes is awaited. The clearing has to queue behind all ten, for a write
        // that ended after it would bring the draft back.
        launch(drafts().write({.projectId = projectId, .termId = termId}));
    }
    await(drafts().clear(projectId, termId));
    EXPECT_TRUE(await(drafts().readAll()).drafts.isEmpty());
}

TEST_F(KeyTerms, EveryWayOfChangingTheGlossaryIsStoredAsTheWindowHoldsIt) {
    const auto numbered = [](int index) {
        return ProjectKeyTerm{.id = u"t%1"_s.arg(index),
                              .term = {.label = u"Word %1"_s.arg(index)}};
    };
    QList<ProjectKeyTerm> many;
    for (int index = 0; index < 150; ++index) {
        many.append(numbered(index));
    }
    ASSERT_TRUE(await(store().saveProjectKeyTermsApart(many, projectId)));
    install->projects().createProject(test::makeProject(u"other"_s));
    store().saveProjectKeyTerms({numbered(1), numbered(900)}, u"other"_s);
    // Creating the other project made that one active, so the first is made active again.
    install->projects().setActiveProject(projectId);
    const auto project = [this] { return *install->projects().projectById(projectId); };
    // Goes round the key term store: it edits a copy of the project and hands the whole copy in,
    // so the project store has to find out for itself what changed in the glossary.
    const auto update = [this, &project](const std::function<void(KeyTermMap&)>& edit) {
        Project changed = project();
        edit(changed.keyTerms);
        install->projects().updateProject(changed);
    };
    // Holds the 150 terms from before the edits. Handing it in later has to undo, in the stored
    // rows too, everything that was changed in between.
    const Project stale = project();

    using Edit = std::function<void()>;
    // The edits run in this order on one project, and each builds on the glossary that the ones
    // before it left. A new entry has to respect that: the lambdas dereference `t6` and `t0`,
    // which must still exist by then.
    const std::pair<const char*, Edit> edits[] = {
        {"one term", [&] { store().saveProjectKeyTerm(numbered(3), projectId); }},
        {"a new term", [&] { store().saveProjectKeyTerm(grace(), projectId); }},
        {"a deletion", [&] { store().deleteProjectKeyTerm(u"t4"_s, projectId); }},
        {"an incoming glossary",
         [&] {
             ProjectKeyTerm later = numbered(5);
             later.translation.text = u"Later"_s;
             later.updatedAt = install.clock().nowUtc() + 1h;
             test::await(install->projectImports().mergeIncomingKeyTerms(
                 projectId, {{later.id, later}, {u"t700"_s, numbered(700)}}, {}));
         }},
        {"a hundred terms at once",
         [&] {
             // Takes `t20` to `t119`, a hundred of the 150 terms, and leaves terms before and
             // after them unchanged.
             QList<ProjectKeyTerm> edited = many.mid(20, 100);
             for (ProjectKeyTerm& term : edited) {
                 term.translation.text = u"Batch"_s;
             }
             store().saveProjectKeyTerms(edited, projectId);
         }},
        {"a term renamed",
         [&] {
             update([](KeyTermMap& terms) {
                 ProjectKeyTerm term = *terms.get(u"t6"_s);
                 terms.remove(term.id);
                 term.id = u"t6-renamed"_s;
                 terms.insert(term.id, term);
             });
         }},
        {"a term put last",
         [&] {
             update([](KeyTermMap& terms) {
                 const ProjectKeyTerm term = *terms.get(u"t0"_s);
                 // Removing and inserting the same term changes nothing but its place, so this
                 // edit shows only in the order of the terms.
                 terms.remove(term.id);
                 terms.insert(term.id, term);
             });
         }},
        {"terms dropped by a test",
         [&] {
             update([](KeyTermMap& terms) {
                 // Drops `t7`, `t17` and so on up to `t147`. The incoming `t700` ends in another
                 // digit and stays.
                 terms.removeIf(
                     [](const QString& id, const ProjectKeyTerm&) { return id.endsWith(u'7'); });
             });
         }},
        {"a save on a worker",
         [&] { ASSERT_TRUE(await(store().saveProjectKeyTermsApart({numbered(8)}, projectId))); }},
        {"another project's glossary",
         [&] {
             // Replaces the whole glossary with the two terms `t1` and `t900`.
             update([this](KeyTermMap& terms) {
                 terms = install->projects().projectById(u"other"_s)->keyTerms;
             });
         }},
        {"an older copy of the project", [&] { install->projects().updateProject(stale); }},
        {"one term after that", [&] { store().saveProjectKeyTerm(numbered(9), projectId); }},
        {"no terms", [&] { update([](KeyTermMap& terms) { terms.clear(); }); }},
    };
    const auto storedTerms = [this] {
        for (const PreferenceRow& row : install.preferences().rows(u"projects"_s)) {
            if (row.id == projectId) {
                // The terms hold no recordings, whose paths are stored otherwise.
                return Project::fromJson(parseJson(row.json)).keyTerms;
            }
        }
        return KeyTermMap();
    };
    for (const auto& [what, edit] : edits) {
        edit();
        install.settle();
        const KeyTermMap shown = project().keyTerms;
        const KeyTermMap stored = storedTerms();
        // Compares the terms pair by pair in their order, so a term stored in the wrong place
        // fails as well as a wrong value.
        EXPECT_TRUE(std::ranges::equal(stored.map(), shown.map())) << "after " << what;
        // Compares the text, not the pointers. After this restart the next edit, of a single term,
        // meets a glossary that was just loaded from the rows.
        if (std::string_view(what) == "an older copy of the project") {
            install.restart();
            EXPECT_TRUE(std::ranges::equal(project().keyTerms.map(), shown.map()))
                << "after " << what << " and a restart";
        }
    }
}

} // namespace
} // namespace orvel
