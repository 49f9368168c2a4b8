/*
 * Exercises the application's whole state object against a scripted install whose disk, clock and
 * stored rows the tests control. Most cases change stores through the state, let the writes
 * settle, restart, and check what the new state loads; others build a further state over existing
 * preferences to watch the load go through its stages. A second fixture starts from a profile
 * whose comments stay on the disk until they are asked for. Faults are switched on before the call
 * that must meet them and off again to see the recovery. A restart replaces the state, so stores
 * must be fetched anew after it.
 */
#include "models/identity/device_identity.h"
#include "providers/assist/assist_store.h"
#include "providers/comments/comment_store.h"
#include "providers/identities/identity_store.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/store/store_core.h"
#include "providers/takes/take_store.h"
#include "support/manual_clock.h"
#include "support/state/test_install.h"
#include "support/waiting.h"

#include <limits>

namespace orvel {
namespace {

using test::await;
using test::makeProject;
using test::makeTake;

// GoogleTest builds this fixture afresh for each test, so no rows, files or faults carry over.
// Through the install, the arrow reaches the stores of the running state, and the dot reaches the
// harness around it: disk, preferences, settling and restarting.
class AppState : public testing::Test {
protected:
    // Replaces one stored row with unreadable JSON, behind the back of the running state. Settling
    // comes first, since a write still waiting could otherwise land later and cover the damage.
    // The damage shows only after a restart, when the row is read again.
    void damageRow(const QString& key, const QString& group, const QString& id) {
        install.settle();
        install.preferences().putRow(key, {.group = group, .id = id, .json = damage});
    }

    // JSON that breaks off inside a key, so no parser can take it for a whole object. It is a
    // field so that a test can look for these exact bytes afterwards.
    const QByteArray damage = R"({"id": 7, "na)";
    test::TestInstall install;
};

// Restarts twice: the first load has to get past the damaged rows, and the edits after it cause
// writes that must not sweep those rows away. The second load shows what those writes left behind.
TEST_F(AppState, DamagedRowsHarmNoOthersAndStayStored) {
    for (const QString& id : {u"damaged"_s, u"project-1"_s}) {
        install->projects().createProject(makeProject(id));
    }
    const auto damaged = install.addTake(makeTake(u"damaged"_s));
    const auto renamed = install.addTake(makeTake(u"renamed"_s));
    const auto removed = install.addTake(makeTake(u"removed"_s));
    for (const QString& id : {u"damaged"_s, u"kept"_s}) {
        install->collections().createCollection({.id = id, .projectIds = {u"project-1"_s}});
    }
    // Key, group and id together must name the row that was stored, or the damage would add a row
    // instead of replacing one. Takes are grouped by their pericope; projects and collections have
    // no group.
    damageRow(u"projects"_s, {}, u"damaged"_s);
    damageRow(u"translation_recordings"_s, damaged.pericopeId, damaged.id);
    damageRow(u"collections"_s, {}, u"damaged"_s);

    install.restart();
    install->takes().renameRecording(renamed.id, u"Better"_s);
    install->takes().permanentlyDeleteRecording(removed.id);
    install->projects().createProject(makeProject(u"new"_s));
    install->collections().createCollection({.id = u"new"_s, .projectIds = {u"new"_s}});
    install.settle();
    install.restart();

    // Of the projects damaged, project-1 and new, the first cannot be loaded, which leaves two.
    // The collections come to two in the same way: kept and new.
    EXPECT_EQ(install->projects().projects().size(), 2);
    EXPECT_NE(install->projects().findProject(u"project-1"_s), nullptr);
    EXPECT_EQ(install->takes().recordingById(renamed.id).value().label, u"Better"_s);
    EXPECT_FALSE(install->takes().recordingById(removed.id));
    // The list of locally created ids is still expected to name the project whose own row cannot
    // be read.
    EXPECT_TRUE(install->projects().locallyCreatedProjectIds().contains(u"damaged"_s));
    EXPECT_EQ(install->collections().collections().size(), 2);
    for (const QString& key : {u"projects"_s, u"translation_recordings"_s, u"collections"_s}) {
        EXPECT_THAT(install.preferences().rows(key),
                    testing::Contains(testing::Field(&PreferenceRow::json, damage)));
    }
    // The removed take is in this list too: deleting its record, in a store that also holds an
    // unreadable row, is expected to leave its audio file in place.
    for (const auto& take : {damaged, renamed, removed}) {
        EXPECT_TRUE(QFile::exists(take.filePath)) << take.id;
    }
}

// A failed load still finishes: the wait returns normally and the failure is told by flags, so a
// caller must ask for them before it takes empty stores for an empty profile.
TEST_F(AppState, AnUnreadableStoreIsReportedAndLoadsOnRetry) {
    install->projects().createProject(makeProject());
    install.settle();

    test::ScriptedDisk& disk = install.disk();
    // The shared pointer is built from an empty owner and a plain address, so it points at the
    // install's disk without owning it and never deletes it. The install, a member of the fixture,
    // outlives this local store.
    PreferenceStore preferences({std::shared_ptr<void>(), &disk});
    // Set before the state exists, so that its very first load already meets the failure.
    disk.setUnreadable(true);
    OrvelAppState state(preferences, install.folders(), install.assets(), install.clock());
    await(state.initialLoadComplete());
    EXPECT_TRUE(state.isStoreUnreadable());
    EXPECT_TRUE(state.takes().recordingsLoadIncomplete());

    disk.setUnreadable(false);
    // The same state object recovers; the retry starts another load, which the next line waits
    // for.
    state.retryInitialLoad();
    await(state.awaitInitialLoad());
    EXPECT_FALSE(state.isStoreUnreadable());
    EXPECT_TRUE(state.projects().hasActiveProject());
}

// Media may go only after the project's removal is on the disk. Were the file deleted first and
// the save then lost, the next start would bring back a project whose audio is gone.
TEST_F(AppState, DeletingAProjectTakesItsMediaOnlyOnceThatIsDurable) {
    install->projects().createProject(makeProject(u"kept"_s));
    install->projects().createProject(makeProject(u"gone"_s));
    install->selection().selectPericope(test::makePericope());
    const auto own = install.addTake(makeTake(u"own"_s, u"passage-1"_s, u"gone"_s));
    auto shared = install.addTake(makeTake(u"shared"_s, u"passage-1"_s, u"gone"_s));
    // The same take is added again under another id and project but with the same file path, so
    // one file serves both projects. Deleting the project named gone must then spare it, while the
    // file of the take named own has no other user.
    shared.id = u"copy"_s;
    shared.projectId = u"kept"_s;
    install.addTake(shared);
    install->comments().addRefineComment(test::makeComment(u"note"_s, own.id));
    install.settle();

    int notifications = 0;
    // Connected just before the deletion, so the setup is not counted. Projects, takes, comments
    // and the selection all change, yet listeners are to hear of it once, and before the call
    // returns.
    QObject::connect(&install.state(), &OrvelAppState::changed, [&] { ++notifications; });
    install.disk().setFailing(true);
    install->deleteProject(u"gone"_s);
    EXPECT_EQ(notifications, 1);
    // With the disk failing, the flush answers false rather than throwing, and the audio must
    // still be there because the deletion is not yet durable.
    EXPECT_FALSE(await(install->flush()));
    EXPECT_TRUE(QFile::exists(own.filePath));

    install.disk().setFailing(false);
    // Nothing asks for another save here: the waiting writes are expected to go through by
    // themselves once the disk accepts them, and the file to follow. That takes a while, hence the
    // polling.
    EXPECT_TRUE(test::waitUntil([&] { return !QFile::exists(own.filePath); }));
    install.restart();
    EXPECT_TRUE(QFile::exists(shared.filePath));
    EXPECT_EQ(install->projects().activeProjectId(), u"kept"_s);
    EXPECT_TRUE(install->comments().refineCommentsFor(own.id).isEmpty());
    // The pericope was selected while the project named gone was active, and it was the only
    // selection made. With it removed, the whole key has to go rather than stay behind with an
    // empty map.
    EXPECT_FALSE(install.preferences().containsKey(u"selected_pericope_by_project"_s));
}

// The batch reports a refused save by throwing, but it is no transaction: the change is not rolled
// back in memory, and it stays queued as a pending write. A caller that catches the exception must
// not make the edit a second time.
TEST_F(AppState, ARefusedBatchFailsButItsChangesStayAndAreSavedLater) {
    install->projects().createProject(makeProject());
    install.settle();

    install.disk().setFailing(true);
    Project renamed = makeProject();
    renamed.name = u"Renamed"_s;
    EXPECT_THROW(await(install->core().runWithBatchedRecordingUpdates(
                     [&] { install->projects().updateProject(renamed); })),
                 SaveException);
    EXPECT_EQ(install->projects().activeProject()->name, u"Renamed"_s);
    EXPECT_TRUE(install.preferences().isSavingFailing());
    EXPECT_TRUE(install.preferences().hasPendingWrites());

    install.disk().setFailing(false);
    // No new edit is made after the disk recovers, so the name found after the restart can only
    // come from the write that was pending.
    EXPECT_EQ(install.restart().projects().activeProject()->name, u"Renamed"_s);
}

TEST_F(AppState, PrefersTheFirstProjectThatHasWork) {
    install->projects().createProject(makeProject());
    install.addTake(makeTake());
    // Created last, this project is the active one until the call below, and it has no takes. The
    // choice must therefore move back to the earlier project, which has one.
    install->projects().createProject(makeProject(u"empty"_s));

    install->preferPopulatedActiveProject();
    EXPECT_EQ(install->projects().activeProjectId(), makeProject().id);
}

// The first three values go through the setters and must come back. The next three are put
// straight into the preferences, as values that the settings do not accept, and each must fall
// back to its own default without disturbing the others.
TEST_F(AppState, SettingsSurviveARestartAndBadOnesKeepTheirDefaults) {
    install->settings().setUiLanguage(u"fr"_s);
    install->settings().setTtsSpeechRate(1.25);
    install->settings().setShowPlaybackText(PlaybackTextContentType::fia, true);
    // One value of each bad kind: a number that is no tab, text where a number belongs, and a name
    // that no audio source has.
    install.preferences().setInt(u"current_tab_index"_s, 7);
    install.preferences().setString(u"playback_rate"_s, u"fast"_s);
    install.preferences().setString(u"audio_source_preference"_s, u"radio"_s);

    const SettingsStore& settings = install.restart().settings();
    EXPECT_EQ(settings.uiLanguage(), u"fr"_s);
    // Exact comparison is right here, since 1.25 is five quarters and a double holds it without
    // rounding.
    EXPECT_EQ(settings.ttsSpeechRate(), 1.25);
    EXPECT_TRUE(settings.showPlaybackText(PlaybackTextContentType::fia));
    EXPECT_FALSE(settings.showPlaybackText(PlaybackTextContentType::otn));
    EXPECT_EQ(settings.currentTabIndex(), tabIndex::choose);
    EXPECT_EQ(settings.playbackRate(), 1.0);
    EXPECT_EQ(settings.audioSourcePreference(), AudioSourcePreference::recordedOnWifi);
}

// Each pair holds the stored rate and the one expected after loading. Both 0.01 and 100 pass
// unchanged, while zero, negative, not-a-number and infinite rates become 1.0. So does 1e308,
// which is finite, so a check for finiteness alone would not do.
TEST_F(AppState, AStoredRateThatNothingCanPlayAtKeepsTheDefault) {
    const std::pair<double, double> cases[] = {
        {1.5, 1.5},
        {0.01, 0.01},
        {100, 100},
        {0, 1.0},
        {-1.5, 1.0},
        {1e308, 1.0},
        {std::numeric_limits<double>::quiet_NaN(), 1.0},
        {std::numeric_limits<double>::infinity(), 1.0},
    };
    for (const auto& [stored, loaded] : cases) {
        // Both rates get the same stored value, because playback and speech are held to the same
        // rule.
        install.preferences().setDouble(u"playback_rate"_s, stored);
        install.preferences().setDouble(u"tts_speech_rate"_s, stored);

        const SettingsStore& settings = install.restart().settings();
        EXPECT_EQ(settings.playbackRate(), loaded) << stored;
        EXPECT_EQ(settings.ttsSpeechRate(), loaded) << stored;
    }
}

// The key is spelled out here on purpose: users' choices are stored under it, so renaming it in
// the store would lose them. It is tested both ways, reading a value put there directly and
// writing one through the setter.
TEST_F(AppState, TheCoverageLensKeepsItsStoredKey) {
    install.preferences().setBool(u"coverage_stage_lens"_s, true);
    EXPECT_TRUE(install.restart().settings().coverageStageLens());

    install->settings().setCoverageStageLens(false);
    install.settle();
    EXPECT_EQ(install.preferences().getBool(u"coverage_stage_lens"_s), false);

    // Text under a key that should hold a boolean counts as unset, even when it says yes.
    install.preferences().setString(u"coverage_stage_lens"_s, u"yes"_s);
    EXPECT_FALSE(install.restart().settings().coverageStageLens());
}

// A getter may hand out a reference to the very field that the setter writes. A setter that
// cleared or moved from its field before using its argument would then store an empty value.
TEST_F(AppState, ASetterKeepsTheValueThatItsOwnGetterHandsIt) {
    install->settings().setUiLanguage(u"fr"_s);
    install->identities().setLocalFingerprint(u"me"_s);

    install->settings().setUiLanguage(install->settings().uiLanguage());
    install->identities().setLocalFingerprint(install->identities().localFingerprint());
    EXPECT_EQ(install->settings().uiLanguage(), u"fr"_s);
    EXPECT_EQ(install->identities().localFingerprint(), u"me"_s);
}

TEST_F(AppState, ALanguageChosenDuringTheLoadHoldsAndErasesNoSelection) {
    install->projects().createProject(makeProject());
    install->selection().selectPericope(test::makePericope());
    install.settle();

    OrvelAppState state(install.preferences(), install.folders(), install.assets(),
                        install.clock());
    // Guards the point of the test: had the load already finished, the choice below would not fall
    // in the middle of it and the checks would prove nothing.
    ASSERT_FALSE(state.isInitialLoadDone());
    // The load still has to deliver the stored settings and selection after this. It must not put
    // the old language back over the new one, and saving the early choice must not write a still
    // empty selection over the stored one.
    state.settings().setUiLanguage(u"fr"_s);
    await(state.initialLoadComplete());
    EXPECT_EQ(state.settings().uiLanguage(), u"fr"_s);
    EXPECT_TRUE(state.selection().selectedPericope());
}

TEST_F(AppState, TheFirstScreensPartLeavesTheCommentsUntilTheyAreWanted) {
    install->projects().createProject(makeProject());
    const auto take = install.addTake(makeTake());
    install->comments().addRefineComment(test::makeComment(u"stored"_s, take.id));
    install.settle();

    {
        // Ends before the restart below, which replaces the preferences that it shares.
        OrvelAppState state(install.preferences(), install.folders(), install.assets(),
                            install.clock());
        await(state.firstScreenLoadComplete());
        // At this stage the takes are readable but the comments are not, which is why the load as
        // a whole is not done yet.
        EXPECT_TRUE(state.takes().recordingById(take.id));
        EXPECT_FALSE(state.isInitialLoadDone());
        // As a user could, the moment the first screen is painted.
        state.comments().addRefineComment(test::makeComment(u"new"_s, take.id));
        // An edit made before the comments are read is held back rather than shown alone, so a
        // reader must not take this empty list for the final word.
        EXPECT_TRUE(state.comments().refineCommentsFor(take.id).isEmpty());

        // Quitting waits for the comments, so that the held edit is made and saved.
        EXPECT_TRUE(await(state.flush()));
        EXPECT_TRUE(state.isInitialLoadDone());
        // The stored comment and the held one. Had the edit been saved without first reading the
        // list, the stored one could have been lost.
        EXPECT_EQ(state.comments().refineCommentsFor(take.id).size(), 2);
    }
    install.restart();
    EXPECT_EQ(install->comments().refineCommentsFor(take.id).size(), 2);
}

TEST_F(AppState, AStateThatGoesWhileItReadsTheCommentsLeavesThemAlone) {
    install->projects().createProject(makeProject());
    const auto take = install.addTake(makeTake());
    install->comments().addRefineComment(test::makeComment(u"stored"_s, take.id));
    install.settle();

    auto state = std::make_unique<OrvelAppState>(install.preferences(), install.folders(),
                                                 install.assets(), install.clock());
    await(state->firstScreenLoadComplete());
    // A QCoro task starts running when it is called, so the read is already under way when the
    // state is destroyed on the next line. It must then end with the cancelled exception rather
    // than go on to use stores that no longer exist.
    QCoro::Task<> read = state->comments().load();
    state.reset();
    // The task can only be moved, and the wait takes it over.
    EXPECT_THROW(await(std::move(read)), Cancelled);
}

/// A profile that holds three comments, opened as the application opens it: with the comments left
/// on the disk until they are loaded.
class LateComments : public testing::Test {
protected:
    // Fills the profile through a first, ordinary state, then reopens the preferences so that
    // later states start from the disk. The comment lists have to be marked as late before any
    // state starts. The inner block ends that first state before the reopening, which replaces the
    // preferences it uses.
    LateComments() {
        profile.readListsLate(CommentStore::preferenceLists());
        // The take needs a real file inside the profile, and its path must be set before the take
        // is added below.
        take.filePath = test::makeFile(profile.supportPath(u"recordings/rec_1/final_output.m4a"_s));
        {
            const auto state = start();
            await(state->initialLoadComplete());
            state->projects().createProject(project);
            state->takes().addRecording(take);
            for (const QString& id : {u"a"_s, u"b"_s, u"c"_s}) {
                state->comments().addRefineComment(test::makeComment(id, take.id));
            }
            // The flush has to succeed, or the tests would begin with fewer than the three
            // comments they count on.
            EXPECT_TRUE(await(state->flush()));
        }
        profile.reopenPreferences();
    }

    // Builds a state over whatever preferences the profile has open at that moment. To act as a
    // real restart, the caller must first destroy the old state and reopen the preferences. The
    // profile, assets and clock are members of the fixture and so outlive the returned state.
    [[nodiscard]] std::unique_ptr<OrvelAppState> start() {
        return std::make_unique<OrvelAppState>(profile.preferences(), profile.folders(), assets,
                                               clock);
    }
    // Goes through the takes, because a comment is made with the id of its take and reaches the
    // project only by way of it.
    [[nodiscard]] qsizetype commentCount(const OrvelAppState& state) const {
        return state.takes().refineCommentsForProjectId(project.id).size();
    }
    /// The comments that a fresh start finds once they are read.
    [[nodiscard]] qsizetype commentsAfterARestart(std::unique_ptr<OrvelAppState> state) {
        EXPECT_TRUE(await(state->flush()));
        state.reset();
        profile.reopenPreferences();
        state = start();
        await(state->initialLoadComplete());
        return commentCount(*state);
    }

    // The order of these members matters: the assets are given a path from the profile when they
    // are built, so the profile has to be declared before them.
    test::TempProfile profile;
    SensitiveAssetService assets{profile.outsidePath(u"bundle"_s)};
    test::ManualClock clock;
    const Project project = makeProject();
    TranslationRecording take = makeTake();
};

// The application leaves the comments on the disk when it opens, and reads them once, beside the
// first screen. What waits for the whole load, as a backup does, finds every one of them, and one
// added before they were read too.
TEST_F(LateComments, AreReadFromTheDiskOnceAndNoneIsLost) {
    auto state = start();
    await(state->firstScreenLoadComplete());
    EXPECT_TRUE(state->takes().recordingById(take.id));
    state->comments().addRefineComment(test::makeComment(u"d"_s, take.id));

    await(state->initialLoadComplete());
    // One read in all, though the edit above and the wait for the whole load both needed the
    // comments.
    EXPECT_EQ(profile.disk().counts().listsRead, 1);
    // Three from the fixture and the one added early.
    EXPECT_EQ(commentCount(*state), 4);
    EXPECT_EQ(commentsAfterARestart(std::move(state)), 4);
}

// Comments that stay on a disk that cannot be read make the state unreadable, as a store that
// cannot be read at all does, so that nothing takes them for none; one added meanwhile is kept for
// when they are read, and no flush says that it is saved until then.
TEST_F(LateComments, ThatCannotBeReadAreNeverTakenForNoneAndAreReadAgainByAFlush) {
    profile.disk().setListsUnreadable(true);
    auto state = start();
    await(state->firstScreenLoadComplete());
    state->comments().addRefineComment(test::makeComment(u"d"_s, take.id));
    await(state->initialLoadComplete());
    EXPECT_TRUE(state->isStoreUnreadable());
    EXPECT_TRUE(state->takes().recordingsLoadIncomplete());
    EXPECT_FALSE(await(state->flush()));

    profile.disk().setListsUnreadable(false);
    // No retry is asked for here: the flush itself reads the comments again, merges the held one
    // and saves, and only then answers true.
    EXPECT_TRUE(await(state->flush()));
    EXPECT_FALSE(state->isStoreUnreadable());
    EXPECT_TRUE(state->takes().recordingById(take.id));
    EXPECT_EQ(commentCount(*state), 4);
    EXPECT_EQ(commentsAfterARestart(std::move(state)), 4);
}

// What sends the records out of the app waits for all of them, and refuses while the comments
// cannot be read rather than send the rest without them.
TEST_F(LateComments, ThatCannotBeReadKeepTheRecordsFromGoingOut) {
    profile.disk().setListsUnreadable(true);
    auto state = start();
    // The wait for the initial load returns normally when the comments cannot be read; this one
    // throws instead, so code that exports records cannot go on by mistake.
    EXPECT_THROW(await(state->allRecordsRead()), StoreUnreadableException);

    profile.disk().setListsUnreadable(false);
    state->retryInitialLoad();
    await(state->allRecordsRead());
    EXPECT_EQ(commentCount(*state), 3);
}

// Work made on an earlier install is credited whole: while the comments cannot be read, nothing
// is, so that the offer comes again for all of it.
TEST_F(LateComments, ThatCannotBeReadLeaveTheWorkOfAnEarlierInstallUncredited) {
    profile.disk().setListsUnreadable(true);
    auto state = start();
    await(state->initialLoadComplete());
    TranslationRecording earlier = makeTake(u"earlier"_s);
    // The old fingerprint stands in two fields of the same take, yet it is listed once as
    // orphaned, and adopting the take later counts as one.
    earlier.authorFingerprint = u"old"_s;
    earlier.btUpdatedBy = u"old"_s;
    state->takes().addRecording(earlier);
    // The local fingerprint now differs from the one in the take, which is what makes the old one
    // an orphan.
    state->identities().setLocalFingerprint(u"new"_s);
    ASSERT_EQ(state->takes().orphanedAuthorFingerprints(), QStringList{u"old"_s});

    // Zero means that nothing was changed, not even the take, which was loaded. Adopting it alone
    // would drop the old fingerprint from the offer, and its comments would never be credited.
    EXPECT_EQ(state->adoptOrphanedContent({u"old"_s}), 0);
    EXPECT_EQ(state->takes().orphanedAuthorFingerprints(), QStringList{u"old"_s});

    profile.disk().setListsUnreadable(false);
    state->retryInitialLoad();
    await(state->allRecordsRead());
    EXPECT_EQ(state->adoptOrphanedContent({u"old"_s}), 1);
}

TEST_F(AppState, AWipeCancelsTheWritesThatABatchHolds) {
    {
        // The batch holds writes until it goes out of scope at the end of this block. The wipe
        // comes before that, so whatever the batch still holds must be dropped, or it would put
        // the project back into the emptied preferences.
        const StoreCore::Batch batch(install->core());
        install->projects().createProject(makeProject());
        install->selection().setDivisionType(DivisionType::chapter);
        install->clearAllState();
        install.preferences().clear();
    }
    install.settle();

    EXPECT_THAT(install.preferences().keys(), testing::IsEmpty());
    EXPECT_FALSE(install->projects().hasActiveProject());
    EXPECT_EQ(install->selection().divisionType(), DivisionType::fia);
    // The last structural division is expected to outlive the wipe in memory, although no key is
    // left in the preferences.
    EXPECT_EQ(install->selection().lastStructuralDivision(), DivisionType::chapter);
}

TEST_F(AppState, MergedNamesNeverReplaceKnownOnes) {
    install->identities().addKnownIdentity(u"a"_s, u"Ana"_s);
    // Merging adds Ben, who is new, but leaves Ana as she is, although the incoming map has
    // another name for the same fingerprint.
    install->identities().mergeKnownIdentities({{u"a"_s, u"Other"_s}, {u"b"_s, u"Ben"_s}});

    const IdentityStore& identities = install.restart().identities();
    EXPECT_EQ(identities.resolveDisplayName(u"a"_s), u"Ana"_s);
    EXPECT_EQ(identities.resolveDisplayName(u"b"_s), u"Ben"_s);
    // Nobody is known by this fingerprint, so its first twelve characters stand in for a name,
    // here up to and including the second hyphen.
    EXPECT_EQ(identities.resolveDisplayName(u"river-stone-cloud"_s), u"river-stone-"_s);
}

// Names come from other installs, which may send one of any length: what is kept is as long as
// a name chosen anywhere can be, however it arrived.
TEST_F(AppState, KnownNamesAreNoLongerThanAnyInstallCouldChoose) {
    // Five characters repeated 200,000 times make a million. Both ways in are tried, adding one
    // name and merging a map, since each has to apply the limit.
    const QString huge = u"Ruth "_s.repeated(200'000);
    install->identities().addKnownIdentity(u"a"_s, huge);
    install->identities().mergeKnownIdentities({{u"b"_s, huge}});

    const IdentityStore& identities = install.restart().identities();
    for (const QString& fingerprint : {u"a"_s, u"b"_s}) {
        const QString name = identities.resolveDisplayName(fingerprint);
        // The exact length shows that a long name is cut rather than refused, and the prefix check
        // below that its beginning is what is kept.
        EXPECT_EQ(name.size(), longestDisplayName) << fingerprint;
        EXPECT_TRUE(huge.startsWith(name)) << fingerprint;
    }
}

TEST_F(AppState, NamesThatCannotBeReadAreKeptAsTheyAreStored) {
    const QString key = u"known_identities"_s;
    // One entry is a plain name and the other an object, which cannot be read as a name. Saving
    // after an addition must carry the odd entry along unchanged.
    install.preferences().setString(key, uR"({"a":"Ana","odd":{"name":"Odd"}})"_s);
    // A pointer, because each restart makes a new store and this has to be aimed at it again.
    IdentityStore* identities = &install.restart().identities();
    EXPECT_EQ(identities->resolveDisplayName(u"a"_s), u"Ana"_s);
    identities->addKnownIdentity(u"b"_s, u"Ben"_s);
    install.settle();
    // Comparing the text as a whole works because Qt writes the keys of a JSON object in sorted
    // order.
    EXPECT_EQ(install.preferences().getString(key),
              uR"({"a":"Ana","b":"Ben","odd":{"name":"Odd"}})"_s);

    const QString damaged = uR"({"a":"Ana",)"_s;
    install.preferences().setString(key, damaged);
    identities = &install.restart().identities();
    // When the stored text cannot be parsed at all, the new name is usable for this run but is not
    // saved, since saving would replace the names that the damaged text may still hold.
    identities->addKnownIdentity(u"b"_s, u"Ben"_s);
    EXPECT_EQ(identities->resolveDisplayName(u"b"_s), u"Ben"_s);
    install.settle();
    EXPECT_EQ(install.preferences().getString(key), damaged);
}

TEST_F(AppState, OffersTheAssistantWithTheBackendTheSwitchAndAScriptureProject) {
    Project project = makeProject();
    project.projectType = ProjectType::ancient;
    install->projects().createProject(project);
    struct Case {
        bool backend;
        bool enabled;
        ProjectType type;
        bool offered;
    };
    // The first row meets all three conditions, and each of the others fails exactly one, so a
    // condition that was dropped would show in its own row.
    const Case cases[] = {{true, true, ProjectType::ancient, true},
                          {false, true, ProjectType::ancient, false},
                          {true, false, ProjectType::ancient, false},
                          {true, true, ProjectType::tradition, false}};
    for (const auto& [backend, enabled, type, offered] : cases) {
        // Every case sets all three inputs again, so none depends on what the one before it left
        // behind.
        project.projectType = type;
        install->projects().updateProject(project);
        install->settings().setOrvelAssistEnabled(enabled);
        install->assist().setBackendConfigured(backend);
        EXPECT_EQ(install->assist().assistConfigured(), offered) << backend << enabled;
    }
}

// An explanation is tied to the brief revision in force when it was saved. Revision 0 means no
// finished brief, and both explanations here are made under it.
TEST_F(AppState, AssistantAnswersAreCurrentOnlyForTheBriefTheyWereMadeFor) {
    install->projects().createProject(makeProject());
    AssistStore& assist = install->assist();
    const QString id = u"passage-1"_s;
    assist.savePassageExplanation(id, {.language = u"en"_s});
    assist.savePassageExplanation(id, {.language = u"fr"_s});
    EXPECT_EQ(assist.otherLanguagePassageExplanation(id).value().language, u"fr"_s);

    // An audience without a translation philosophy does not make a version, so the revision stays
    // at 0.
    assist.finalizeBriefVersion({.targetAudience = u"Farmers"_s});
    EXPECT_EQ(assist.activeBriefRevision(), 0);
    assist.finalizeBriefVersion(
        {.targetAudience = u"Farmers"_s, .translationPhilosophy = u"Clear"_s});
    EXPECT_EQ(assist.activeBriefRevision(), 1);
    // Revision 1 puts both explanations out of date for the lookups that want a current one, while
    // the lookup for any of them still finds one.
    EXPECT_FALSE(assist.cachedPassageExplanation(id));
    EXPECT_FALSE(assist.otherLanguagePassageExplanation(id));
    EXPECT_TRUE(assist.anyCachedPassageExplanation(id));

    // Without a brief the revision is 0 again, the one the explanations were made for, so they
    // become current once more.
    assist.deleteBrief();
    EXPECT_TRUE(assist.cachedPassageExplanation(id));
}

TEST_F(AppState, OnlyThoseWhoMayEditTheProjectChangeItsBrief) {
    const TranslationBrief brief{.targetAudience = u"Farmers"_s,
                                 .translationPhilosophy = u"Clear"_s};
    Project shared = makeProject();
    // The creator is someone else and the bundle is of the refine type, which leaves this install
    // unable to edit the brief.
    shared.creatorFingerprint = u"someone else"_s;
    shared.bundleType = BundleType::refine;
    shared.translationBrief = brief;
    install->projects().createProject(shared);
    AssistStore& assist = install->assist();
    ASSERT_FALSE(assist.canEditActiveBrief());

    EXPECT_FALSE(assist.finalizeBriefVersion(
        {.targetAudience = u"Herders"_s, .translationPhilosophy = u"Literal"_s}));
    EXPECT_FALSE(assist.deleteBrief());
    EXPECT_EQ(assist.activeBrief(), brief);
    EXPECT_TRUE(assist.activeBriefVersions().isEmpty());

    // Creating a project also makes it the active one, so the same assist store now answers for a
    // project that this install may edit.
    install->projects().createProject(makeProject(u"own"_s));
    EXPECT_TRUE(assist.finalizeBriefVersion(brief));
    EXPECT_TRUE(assist.deleteBrief());
    EXPECT_FALSE(assist.activeBrief());
}

// A key is the passage id, the separator and the language, and only the last separator divides
// them. So custom|fr|es is the Spanish text of the passage custom|fr, and not a text of custom,
// although it begins like one.
TEST_F(AppState, AnExplanationBelongsOnlyToThePassageWhoseKeyItHas) {
    // Keyed as they are stored: a peer's custom passage may hold the separator in its id.
    Project project = makeProject();
    project.passageExplanations.insert(u"custom|fr|es"_s, {.language = u"es"_s});
    project.passageExplanations.insert(u"custom|fr"_s, {.language = u"fr"_s});
    project.passageExplanations.insert(u"custom|x|de"_s, {.language = u"de"_s});
    install->projects().createProject(project);
    const AssistStore& assist = install->assist();
    const std::pair<QString, QString> cases[] = {
        {u"custom"_s, u"fr"_s}, {u"custom|fr"_s, u"es"_s}, {u"custom|x"_s, u"de"_s}};
    for (const auto& [id, language] : cases) {
        EXPECT_EQ(assist.otherLanguagePassageExplanation(id).value().language, language) << id;
    }
    EXPECT_FALSE(assist.otherLanguagePassageExplanation(u"custom|fr|es"_s));
}

TEST_F(AppState, ABriefVersionNumberThatCannotGrowIsKeptInsteadOfWrapping) {
    Project project = makeProject();
    const TranslationBrief brief{.targetAudience = u"Farmers"_s,
                                 .translationPhilosophy = u"Clear"_s};
    // A peer's project may carry any number.
    project.briefVersions = {{.versionNumber = std::numeric_limits<int>::max(), .brief = brief}};
    install->projects().createProject(project);
    AssistStore& assist = install->assist();
    // The next number would be one more than the largest int, which overflows. The new version is
    // still added, making two, but it takes the same number as the last.
    assist.finalizeBriefVersion(brief);
    ASSERT_EQ(assist.activeBriefVersions().size(), 2);
    EXPECT_EQ(assist.activeBriefRevision(), std::numeric_limits<int>::max());
}

// A report is current only when the take, the brief, the checked text and the language all match.
// The steps below change these one at a time.
TEST_F(AppState, ComplianceReportsAreFoundByLanguageAndByWhatTheyChecked) {
    install->projects().createProject(makeProject());
    install->assist().finalizeBriefVersion(
        {.targetAudience = u"Farmers"_s, .translationPhilosophy = u"Clear"_s});
    const QString take = u"take-1"_s;
    const QString text = CachedComplianceReport::fingerprintOf(u"He went up the hill."_s);
    // The brief's fingerprint is read at each save, so all four reports belong to the brief
    // finalized above.
    const auto save = [&](const QString& id, const QString& language, const QString& note) {
        install->assist().saveComplianceReport(
            id, {.report = {.overallNote = note},
                 .briefFingerprint = install->assist().activeBriefFingerprint(),
                 .backTranslationFingerprint = text,
                 .language = language});
    };
    // Saved first and with an id that begins with take-1, so a lookup that compared only the
    // beginning would return this one.
    save(u"take-10"_s, u"ar"_s, u"Another take"_s);
    save(take, u"fr"_s, u"Français"_s);
    save(take, u"es"_s, u"Español"_s);
    save(take, u"fr"_s, u"Français, again"_s);
    install.settle();
    AssistStore& assist = install.restart().assist();

    const auto noteOf = [](const std::optional<CachedComplianceReport>& cached) {
        return cached ? cached->report.overallNote : u"none"_s;
    };
    EXPECT_EQ(noteOf(assist.cachedComplianceReport(take, text)), u"none");
    EXPECT_EQ(noteOf(assist.otherLanguageComplianceReport(take, text)), u"Français, again")
        << "not another take whose id begins alike; the first saved, whose place a new save keeps";
    EXPECT_EQ(noteOf(assist.otherLanguageComplianceReport(
                  take, CachedComplianceReport::fingerprintOf(u"Edited"_s))),
              u"none");

    install->settings().setUiLanguage(u"fr"_s);
    // With French as the interface language, the French report moves from the other-language
    // lookup to the current one, and Spanish is what remains for the other.
    EXPECT_EQ(noteOf(assist.cachedComplianceReport(take, text)), u"Français, again");
    EXPECT_EQ(noteOf(assist.otherLanguageComplianceReport(take, text)), u"Español");

    // Changing the audience alone gives the brief another fingerprint, so both lookups find
    // nothing, while the one that ignores the brief still returns the first report.
    assist.finalizeBriefVersion(
        {.targetAudience = u"Herders"_s, .translationPhilosophy = u"Clear"_s});
    EXPECT_EQ(noteOf(assist.cachedComplianceReport(take, text)), u"none");
    EXPECT_EQ(noteOf(assist.otherLanguageComplianceReport(take, text)), u"none");
    EXPECT_EQ(noteOf(assist.anyCachedComplianceReport(take)), u"Français, again");
}

TEST_F(AppState, ARotatedHelperThreadIgnoresTheOldConversation) {
    install->projects().createProject(makeProject());
    const QString key = studyThreadKey(u"passage-1"_s);
    // This is a copy, as an answer still on its way would hold while the user starts a new
    // conversation.
    HelperChatThread old = install->assist().ensureHelperThread(key).value();
    install->assist().rotateHelperThread(key);

    old.turns.append({.text = u"Late"_s});
    // The save must notice that the thread under this key is no longer the one the copy came from,
    // and drop it.
    install->assist().saveHelperThread(key, old);
    EXPECT_TRUE(install->assist().helperThread(key).value().turns.isEmpty());
}

TEST_F(AppState, ABriefMadeAfterADeletedOneGoesToEveryConversationAgain) {
    install->projects().createProject(makeProject());
    AssistStore& assist = install->assist();
    assist.finalizeBriefVersion(
        {.targetAudience = u"Farmers"_s, .translationPhilosophy = u"Clear"_s});
    const QString key = studyThreadKey(u"passage-1"_s);
    HelperChatThread thread = assist.ensureHelperThread(key).value();
    // Records that this conversation has already been given revision 1.
    thread.lastSentBriefRevision = assist.activeBriefRevision();
    assist.saveHelperThread(key, thread);

    assist.deleteBrief();
    assist.finalizeBriefVersion(
        {.targetAudience = u"Herders"_s, .translationPhilosophy = u"Free"_s});
    // Numbering starts over after the deletion, so the new brief is version 1 as well. The number
    // alone cannot tell the two apart, which is why the mark in the thread has to be cleared.
    ASSERT_EQ(assist.activeBriefRevision(), thread.lastSentBriefRevision);
    EXPECT_FALSE(assist.helperThread(key).value().lastSentBriefRevision)
        << "version 1 of the new brief was never sent";
}

// The text gives the wait as hours, minutes and seconds with six decimals, so twenty seconds read
// 0:00:20.000000.
TEST(AppStateNotReady, SaysHowLongItWaited) {
    EXPECT_STREQ(AppStateNotReadyException(20s).what(),
                 "AppStateNotReadyException: timed out after 0:00:20.000000");
}

} // namespace
} // namespace orvel
