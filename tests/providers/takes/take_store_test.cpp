/*
 * Checks what the take store answers and changes while the application runs: which takes a passage
 * shows, how they are numbered, who may edit them, and how changes are reported. The shared
 * context object supplies the active project, scope, role and fingerprint, and tests alter it
 * midway to ask the same question from another standpoint. Edits go through takes() or comments(),
 * and the result is read from lists of ids, the stored take, the notifications or the revision
 * numbers. The last tests cover the revisions and books that let a caller refresh just what
 * changed, also directly after a load.
 */
#include "stores_fixture.h"

namespace orvel {
namespace {

using namespace std::chrono_literals;
using Take = TranslationRecording;
using Takes = test::StoresFixture;

const QString a = u"a"_s;
const QString b = u"b"_s;
// A reference joins book, chapter and verse as digits: 01001001-01001031 is shown as Genesis
// 1:1–31, and this one lies in book 43, chapter 3, verses 16 to 18. Several ranges are separated
// by semicolons.
const QString john = u"43003016-43003018"_s;
const QString genesis = u"01001001-01001031"_s;

auto placed(const QString& pericopeId, const QString& reference) {
    // Captures by value because the returned function outlives the references passed in.
    return [=](Take& take) {
        take.pericopeId = pericopeId;
        take.indexReference = reference;
    };
}

TEST_F(Takes, APassageShowsTheTakesThatCoverIt) {
    // The later creation time places it last, so the expected lists also check the order.
    addTake(u"own"_s, [](Take& take) { take.createdAt = take.createdAt + 1h; });
    addTake(u"same"_s, placed(a, john));
    addTake(u"listed"_s, placed(a, genesis + u';' + john));
    addTake(u"overlap"_s, placed(a, u"43003001-43003036"_s));
    addTake(u"apart"_s, placed(a, u"43004001-43004002"_s));
    addTake(u"deleted"_s, [this](Take& take) { take.deletedAt = clock.now(); });
    addTake(u"foreign"_s, [](Take& take) { take.projectId = b; });
    addTake(u"source"_s, [](Take& take) {
        take.purpose = RecordingPurpose::source;
        take.status = RecordingStatus::affirmed;
        take.projectId = u"shared"_s;
    });

    EXPECT_EQ(idsOf(takes().currentRecordings()), "same listed own");
    EXPECT_EQ(idsOf(takes().allRecordings()), "deleted same listed own");
    context.inclusive = true;
    // The inclusive setting adds the take of verses 1 to 36, which encloses verses 16 to 18. The
    // one from chapter 4 still has nothing in common with the passage.
    EXPECT_EQ(idsOf(takes().currentRecordings()), "same listed overlap own");
    // One take has exactly this reference. Moving it to Genesis takes it out of the list below
    // although the inclusive setting is still on.
    EXPECT_EQ(takes().updatePassageReference(genesis, {.indexReference = u"43003001-43003036"_s}),
              1);
    EXPECT_EQ(idsOf(takes().currentRecordings()), "same listed own");

    EXPECT_EQ(idsOf(takes().affirmedSourcesForCurrentPericope()), "");
    context.projects[context.activeId].projectType = ProjectType::ancient;
    context.projects[u"shared"_s].projectType = ProjectType::resource;
    EXPECT_EQ(idsOf(takes().affirmedSourcesForCurrentPericope()), "source");

    context.scope = QSet{b};
    EXPECT_EQ(idsOf(takes().allRecordings()), "foreign");
}

// The place a take took when it was made says nothing once an earlier one is deleted: a take made
// then takes the same place again.
TEST_F(Takes, ATakeIsNumberedByItsPlaceAmongTheLiveTakesItsPassageShows) {
    const auto madeAt = [](int place) {
        return [place](Take& take) {
            take.orderIndex = place;
            take.createdAt = take.createdAt + place * 1min;
        };
    };
    addTake(u"first"_s, madeAt(0));
    addTake(u"second"_s, madeAt(1));
    addTake(u"third"_s, madeAt(2));
    takes().softDeleteRecording(u"first"_s);
    // It carries the same place, 2, as the third take. Numbers taken from the stored place would
    // give two takes the number 3; counting the live takes gives 2 and 3.
    addTake(u"fourth"_s, madeAt(2));
    const Take elsewhere = addTake(u"elsewhere"_s, [&](Take& take) {
        madeAt(4)(take);
        placed(a, genesis)(take);
    });
    Take damaged = elsewhere;
    damaged.orderIndex = -3;

    const std::pair<QString, int> cases[] = {{u"second"_s, 1}, {u"third"_s, 2}, {u"fourth"_s, 3}};
    for (const auto& [id, number] : cases) {
        EXPECT_EQ(takes().takeNumber(stored(id)), number) << id.toStdString();
    }
    // The current passage does not show this take, so its stored place is used: 4 + 1 = 5. The
    // damaged place of -3 gives 1, as no number goes lower.
    EXPECT_EQ(takes().takeNumber(elsewhere), 5);
    EXPECT_EQ(takes().takeNumber(damaged), 1);
}

TEST_F(Takes, ListsThePassagesThatHaveTakes) {
    addTake(u"free"_s, placed(u"custom-1"_s, {}));
    addTake(a, placed(a, john + u';' + genesis));
    addTake(b, placed(b, john + u';' + genesis));
    const QString id = u"project-"_s + john + u';' + genesis;

    const QList<Pericope> passages = takes().pericopesWithRecordings();
    ASSERT_EQ(passages.size(), 3);
    // Two takes share the double reference, yet each of its parts is listed once. The suffix is
    // the position within the reference, so Genesis, written second, is #1 but comes first because
    // the list follows the order of the books.
    EXPECT_EQ(passages[0], (Pericope{id + u"#1"_s, u"Genesis"_s, u"1:1–31"_s, u"Genesis 1:1–31"_s,
                                     john + u';' + genesis}));
    EXPECT_EQ(passages[1].id, id + u"#0"_s);
    // A take without a reference cannot be placed in a book, so its passage comes last under a
    // general title.
    EXPECT_EQ(passages[2], (Pericope{.id = u"custom-1"_s, .title = u"Custom Passage"_s}));

    takes().renameRecording(b, u"Latest"_s);
    const QList<RecentRecording> recent = takes().recentRecordings();
    ASSERT_EQ(recent.size(), 3);
    EXPECT_EQ(recent[0].pericope.title, u"Latest"_s);
    EXPECT_EQ(recent[1].recording.id, a);
}

TEST_F(Takes, ATakeWithoutAProjectIsListedOnlyForTheCoordinator) {
    // The project is cleared while the take is added so that it ends up belonging to none, then
    // put back before the questions are asked.
    const QString project = std::exchange(context.activeId, {});
    addTake(a, [](Take& take) { take.projectId.clear(); });
    context.activeId = project;
    EXPECT_EQ(idsOf(takes().recordingsForProjects({b})), "a");
    context.coordinator = false;
    EXPECT_EQ(idsOf(takes().recordingsForProjects({b})), "");
    EXPECT_TRUE(takes().recentRecordings().isEmpty());
    // Losing the coordinator role hides the take from the lists across projects, but the current
    // passage still shows it, and it counts toward the active project and not toward b.
    EXPECT_EQ(idsOf(takes().currentRecordings()), "a");
    EXPECT_EQ(idsOf(takes().takesInProject(project)), "a");
    EXPECT_EQ(idsOf(takes().takesInProject(b)), "");
}

TEST_F(Takes, AStatusChangeLeavesOneAuditComment) {
    addTake(a);
    context.projects[context.activeId].currentRound = 2;
    notifications.clear();
    // The status is the one the take already has and no step is given, so nothing changes and no
    // one is told. With a step, the same status is a change.
    takes().setRecordingStatusWithAudit(a, RecordingStatus::draft, u"Draft"_s);
    EXPECT_TRUE(notifications.isEmpty());

    takes().setRecordingStatusWithAudit(a, RecordingStatus::draft, u"Draft"_s, 2, u"Peer"_s);
    // One notification carries both topics, since the take and its audit comment change together;
    // listeners never see one without the other.
    EXPECT_EQ(notifications, QList<Topics>{Topic::takes | Topic::comments});
    EXPECT_EQ(stored(a).statusEditCount, 1);
    const auto audit = comments().refineCommentsFor(a);
    ASSERT_EQ(audit.size(), 1);
    EXPECT_EQ(audit[0].text, u"→ 2 Peer · Draft"_s);
    EXPECT_EQ(audit[0].authorName, u"ME"_s);
    EXPECT_EQ(audit[0].round, 2);
}

TEST_F(Takes, PassageWideEditsLeaveOtherAuthorsAlone) {
    addTake(a, [](Take& take) { take.verseMarkers = test::makeMarkers(2); });
    const Take theirs = addTake(b, [](Take& take) { take.authorFingerprint = u"other"_s; });
    for (const QString& unseen : {QString(), u" \u200F\u200B "_s}) {
        // A label with nothing visible in it, here a space and two invisible marks, is refused for
        // the whole passage instead of clearing the labels.
        EXPECT_EQ(takes().updatePassageLabel(unseen, {.indexReference = john}), 0);
    }
    EXPECT_EQ(takes().updatePassageLabel(u"Name"_s, {.indexReference = john}), 1);
    // The same label again counts no takes, as the result is the number really changed.
    EXPECT_EQ(takes().updatePassageLabel(u"Name"_s, {.indexReference = john}), 0);
    EXPECT_EQ(takes().updatePassageReference(genesis, {.indexReference = john}), 1);
    // The markers belonged to the verses of the old reference, so a new reference drops them and
    // counts that as an edit of the markers.
    EXPECT_TRUE(stored(a).verseMarkers.isEmpty());
    EXPECT_EQ(stored(a).verseMarkersEditCount, 1);
    EXPECT_EQ(stored(b), theirs);

    // Unlike the label and the reference, this setting reaches the other author's take as well,
    // hence 2. A take added to the passage later takes on the same setting.
    EXPECT_EQ(takes().restampCountsTowardProgress(theirs.pericopeId, false), 2);
    addTake(u"later"_s);
    EXPECT_FALSE(stored(u"later"_s).countsTowardProgress);
}

TEST_F(Takes, TheRefineTakeFollowsEditsAndEndsWithTheTake) {
    const Take take = addTake(a);
    comments().addRefineComment(test::makeComment(b, a));
    takes().focus().selectForRefine(take);
    // Selecting a take for refining also marks its comments as read.
    EXPECT_EQ(comments().unreadRefineCommentCount(a), 0);
    takes().renameRecording(a, b);
    EXPECT_EQ(takes().focus().refineRecording()->label, b);

    takes().softDeleteRecording(a);
    takes().restoreRecording(a);
    // Deleting the take ends the selection, and restoring it brings back the take but not the
    // selection.
    EXPECT_FALSE(takes().focus().refineRecording());
    EXPECT_EQ(idsOf(takes().currentRecordings()), "a");
}

// The texts of a long take are made into its record on a worker; what changed on the take in the
// meantime must not be lost to the record made from the take as it was.
TEST_F(Takes, TextsSavedOnAWorkerKeepWhatChangedMeanwhile) {
    addTake(a, [](Take& take) { take.verseMarkers = {{16, {}, 0}, {17, {}, 3000}}; });
    QList<TranslationVerseMarker> markers = stored(a).verseMarkers;
    markers[1].backTranslation = u"typed"_s;
    const VerseTextEdit edit{.markers = markers, .backTranslationEdited = true};

    auto saving = takes().setRecordingVerseTextOffThread(a, edit);
    // The rename falls between the start of the save and its end. If the worker's finished record
    // simply replaced the take, the new label would be lost.
    takes().renameRecording(a, b);
    EXPECT_TRUE(test::await(std::move(saving)));
    EXPECT_EQ(stored(a).label, b);
    EXPECT_EQ(stored(a).verseMarkers, markers);
    EXPECT_EQ(stored(a).btEditCount, 1);

    flush();
    restart();
    EXPECT_EQ(stored(a).label, b);
    EXPECT_EQ(stored(a).verseMarkers, markers);

    saving = takes().setRecordingVerseTextOffThread(a, edit);
    takes().permanentlyDeleteRecording(a);
    // False means that there was no take left to save to. A take deleted during the save must not
    // be brought back by it, and one already gone gives the same answer.
    EXPECT_FALSE(test::await(std::move(saving)));
    EXPECT_FALSE(test::await(takes().setRecordingVerseTextOffThread(a, edit)));
}

TEST_F(Takes, AdoptsOnlyWhatWasMadeOnThisInstall) {
    context.fingerprint = u"old"_s;
    addTake(a, [](Take& take) { take.btUpdatedBy = u"old"_s; });
    // The checksum marks this take as imported, so its author is somebody elsewhere even though
    // the fingerprint is the same. It is not adopted, and it no longer counts as orphaned at the
    // end.
    addTake(b, [](Take& take) { take.checksum = u"imported"_s; });
    comments().addRefineComment({.id = a, .recordingId = a, .authorFingerprint = u"old"_s});
    comments().addRefineComment(
        {.id = b, .recordingId = a, .authorFingerprint = u"old"_s, .authorIsImported = true});
    context.fingerprint = u"new"_s;

    EXPECT_EQ(takes().orphanedAuthorFingerprints(), QStringList{u"old"_s});
    EXPECT_EQ(takes().adoptOrphanedTakes({u"old"_s}), 1);
    EXPECT_EQ(comments().adoptOrphanedComments({u"old"_s}), 1);
    EXPECT_EQ(stored(a).btUpdatedBy, u"new"_s);
    EXPECT_TRUE(takes().orphanedAuthorFingerprints().isEmpty());
}

TEST_F(Takes, TheContentRevisionFollowsContentAlone) {
    addTake(a);
    addTake(b, [](Take& take) { take.projectId = b; });
    const auto changes = [this](const std::function<void()>& action) {
        const quint64 before = takes().contentRevision(context.activeId);
        action();
        return takes().contentRevision(context.activeId) != before;
    };
    EXPECT_TRUE(changes([this] { comments().addRefineComment(test::makeComment(b, a)); }));
    // Viewing a comment changes only what this user has read, so the revision stays. The same goes
    // for an edit in another project, and for a reaction on a take that is already deleted.
    EXPECT_FALSE(changes([this] { comments().markRefineCommentsViewed(a); }));
    EXPECT_TRUE(changes([this] { comments().toggleReaction(a, b, u"👍"_s); }));
    EXPECT_FALSE(changes([this] { takes().renameRecording(b, a); }));
    EXPECT_TRUE(changes([this] { takes().softDeleteRecording(a); }));
    EXPECT_FALSE(changes([this] { comments().toggleReaction(a, b, u"👍"_s); }));
}

TEST_F(Takes, TellsWhichBooksChangedAndWhatIsInThem) {
    addTake(a, placed(a, john));
    addTake(b, placed(b, genesis + u';' + john));
    const auto booksChangedBy = [this](const std::function<void()>& action) {
        const quint64 before = takes().revision();
        action();
        // The books come in no promised order, so they are sorted before they are compared.
        QList<int> books = takes().booksChangedSince(before);
        std::ranges::sort(books);
        return books;
    };
    EXPECT_EQ(idsOf(takes().recordingsInBookForProjects(43, {context.activeId})), "a b");
    EXPECT_EQ(booksChangedBy([this] { takes().setRecordingStatus(a, RecordingStatus::refined); }),
              QList{43});
    // Adding a again under Exodus replaces the take, so two books are reported: 43, which lost it,
    // and 2, which gained it.
    EXPECT_EQ(booksChangedBy([this] { addTake(a, placed(a, u"02001001-02001005"_s)); }),
              (QList{2, 43}));
    EXPECT_EQ(idsOf(takes().recordingsInBookForProjects(2, {context.activeId})), "a");
    // The deleted take spans two books and both are reported. Book 43 is then empty, because a has
    // already moved to book 2.
    EXPECT_EQ(booksChangedBy([this] { takes().softDeleteRecording(b); }), (QList{1, 43}));
    EXPECT_EQ(idsOf(takes().recordingsInBookForProjects(43, {context.activeId})), "");
    EXPECT_EQ(booksChangedBy([this] { comments().addRefineComment(test::makeComment(a, a)); }),
              QList<int>());
}

// A load leaves the books and references of its takes to be worked out when first asked for, and
// what changes before that is told all the same.
TEST_F(Takes, AfterALoadTellsWhatChangedBeforeTheFirstQuestion) {
    const QString exodus = u"02001001-02001005"_s;
    addTake(a, placed(a, john));
    addTake(b, placed(b, genesis + u';' + john));
    addTake(u"c"_s, placed(u"c"_s, exodus));
    const auto sorted = [](QList<int> books) {
        std::ranges::sort(books);
        return books;
    };
    // The removal comes last, as each case starts again from what the one before left.
    const std::pair<std::function<void()>, QList<int>> cases[] = {
        {[] {}, QList<int>()},
        {[this] { takes().setRecordingStatus(b, RecordingStatus::refined); }, QList{1, 43}},
        {[this] { takes().removeRecording(u"c"_s); }, QList{2}},
    };
    for (const auto& [change, books] : cases) {
        restart();
        const quint64 loaded = takes().revision();
        change();
        // This is the first question after the load and it comes after the change. The books of
        // the takes have to be worked out as they were loaded, or the removed take c could no
        // longer be traced to book 2.
        EXPECT_EQ(sorted(takes().booksChangedSince(loaded)), books);
        // Asking from 0 means everything, including book 2 after its only take was removed, so a
        // caller starting from nothing also learns of the emptied book.
        EXPECT_EQ(sorted(takes().booksChangedSince(0)), (QList{1, 2, 43}));
        EXPECT_EQ(idsOf(takes().recordingsInBookForProjects(43, {context.activeId})), "a b");
        EXPECT_EQ(idsOf(takes().recordingsForPericope({.id = a, .indexReference = john})), "a b");
    }
}

} // namespace
} // namespace orvel
