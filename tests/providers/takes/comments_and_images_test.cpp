#include "models/bundles/manifest/comment_twins.h"
#include "stores_fixture.h"
#include "support/thread_clock.h"

#include <random>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using Comments = test::StoresFixture;
using Images = test::StoresFixture;

const QString a = u"a"_s;
const QString b = u"b"_s;
const QString c = u"c"_s;
const QString take = u"rec_1"_s;

// A voice note that is away is left out with what was sent with it, and its row stays until the
// note is back or its take goes for good.
TEST_F(Comments, SurviveARestartWithoutWhatLostItsFile) {
    RefineComment pictured = test::makeComment(a);
    pictured.images = {{a, file(a)}, {b, profile.supportPath(u"gone"_s)}};
    RefineComment silent = test::makeComment(b);
    silent.audioPath = profile.supportPath(u"refine_comments/away.m4a"_s);
    silent.text = u"Said and written"_s;
    RefineComment later = test::makeComment(a);
    later.createdAt = clock.nowUtc() + 1h;
    for (const RefineComment& comment : {later, pictured, silent}) {
        comments().addRefineComment(comment);
    }
    comments().markRefineCommentsViewed(take);
    restart();

    pictured.images.removeLast();
    EXPECT_EQ(comments().refineCommentsFor(take), (QList{pictured, later}));
    EXPECT_EQ(comments().unreadRefineCommentCount(take), 1);

    comments().deleteRefineComment(take, a);
    comments().deleteRefineComment(take, a);
    flush();
    EXPECT_FALSE(QFile::exists(pictured.images[0].path));
    test::makeFile(*silent.audioPath);
    restart();
    EXPECT_EQ(comments().refineCommentsFor(take), QList{silent});

    ASSERT_TRUE(QFile::remove(*silent.audioPath));
    restart();
    comments().removeRefineSessions({take});
    flush();
    EXPECT_TRUE(profile.preferences().keys().isEmpty());
}

TEST_F(Comments, ADamagedOneHarmsNoOther) {
    for (const QString& id : {a, b, c}) {
        comments().addRefineComment(test::makeComment(id));
    }
    const PreferenceRow damaged{take, b, R"({"text":5})"};
    profile.preferences().putRow(u"refine_sessions"_s, damaged);
    restart();
    comments().toggleReaction(take, c, a);
    restart();

    EXPECT_EQ(idsOf(comments().refineCommentsFor(take)), "a c");
    EXPECT_EQ(comments().refineCommentsFor(take)[1].reactions.value(a), 1);
    EXPECT_EQ(profile.preferences().findRow(u"refine_sessions"_s, take, b), damaged);
    EXPECT_TRUE(takes().recordingsLoadIncomplete());

    // The same comment brought again takes a row of its own, and leaves the damaged one for a
    // repair.
    EXPECT_TRUE(comments().importOrMergeRefineComment(test::makeComment(b)));
    restart();
    EXPECT_EQ(idsOf(comments().refineCommentsFor(take)), "a c b");
    EXPECT_EQ(profile.preferences().findRow(u"refine_sessions"_s, take, b), damaged);
}

// When a thread was last viewed names no file, so a damaged note of it stops no deletion.
TEST_F(Comments, ADamagedNoteOfWhenAThreadWasViewedKeepsNoFile) {
    comments().addRefineComment(test::makeComment(a));
    comments().markRefineCommentsViewed(take);
    const QString gone = addTake(b).filePath;
    flush();
    const PreferenceRow damaged{{}, take, R"({"recordingId":5})"};
    profile.preferences().putRow(u"refine_sessions_viewed"_s, damaged);
    restart();

    EXPECT_EQ(comments().unreadRefineCommentCount(take), 1);
    EXPECT_FALSE(takes().recordingsLoadIncomplete());
    takes().permanentlyDeleteRecording(b);
    flush();
    ASSERT_TRUE(test::waitUntil([&] { return !QFile::exists(gone); }));
    EXPECT_EQ(profile.preferences().findRow(u"refine_sessions_viewed"_s, {}, take), damaged);
}

TEST_F(Comments, ALongListLoadsInOrderWithTwinsAndDamageAnywhere) {
    const QString key = u"refine_sessions"_s;
    // Threads of one to nine comments, so that runs of one take's rows end at every place of the
    // slices in which a load reads them, and some runs go on into the next slice.
    QMap<QString, QList<RefineComment>> threads;
    for (int number = 0; number < 90; ++number) {
        const QString takeId = u"rec_"_s + QString::number(number);
        for (int place = 0; place <= number % 9; ++place) {
            comments().addRefineComment(test::makeComment(u"c"_s + QString::number(place), takeId));
        }
        threads[takeId] = comments().refineSessionFor(takeId).comments;
    }
    // A twin of a comment is filed under a row of its own.
    const QString twinned = u"rec_44"_s;
    RefineComment twin = threads[twinned][2];
    twin.text = u"The twin"_s;
    profile.preferences().putRow(key, {twinned, u"c2+"_s, toJsonBytes(twin.toJson())});
    threads[twinned].append(twin);
    // A damaged row and one whose voice note is gone, both in the middle of their threads.
    const PreferenceRow damaged{u"rec_53"_s, u"c4"_s, R"({"text":5})"};
    profile.preferences().putRow(key, damaged);
    threads[u"rec_53"_s].removeAt(4);
    RefineComment silent = threads[u"rec_62"_s][3];
    silent.text.clear();
    silent.audioPath = profile.supportPath(u"gone"_s);
    profile.preferences().putRow(key, {u"rec_62"_s, u"c3"_s, toJsonBytes(silent.toJson())});
    threads[u"rec_62"_s].removeAt(3);
    restart();

    for (const auto [takeId, thread] : threads.asKeyValueRange()) {
        EXPECT_EQ(comments().refineSessionFor(takeId).comments, thread) << takeId.toStdString();
    }
    EXPECT_TRUE(takes().recordingsLoadIncomplete());

    // Each comment is still known by its own row: an edit of both twins writes both rows, an edit
    // of the last comment of each thread, wherever a slice ended, writes its own, and the row of
    // the comment whose voice note is away stays for its return.
    comments().toggleReaction(twinned, u"c2"_s, a);
    comments().toggleReaction(twin, a);
    for (auto [takeId, thread] : threads.asKeyValueRange()) {
        if (takeId != twinned) {
            comments().toggleReaction(takeId, thread.last().id, b);
            thread.last().reactions.insert(b, 1);
        }
    }
    flush();
    EXPECT_EQ(profile.preferences().findRow(key, u"rec_62"_s, u"c3"_s)->json,
              toJsonBytes(silent.toJson()));
    EXPECT_EQ(profile.preferences().findRow(key, damaged.group, damaged.id), damaged);
    restart();
    const QList<RefineComment> held = comments().refineSessionFor(twinned).comments;
    ASSERT_EQ(held.size(), threads[twinned].size());
    EXPECT_EQ(held[2].reactions.value(a), 1);
    EXPECT_EQ(held.last().reactions.value(a), 1);
    EXPECT_EQ(held.last().text, twin.text);
    EXPECT_EQ(held[3].reactions.value(a), 0);
    threads.remove(twinned);
    for (const auto [takeId, thread] : threads.asKeyValueRange()) {
        EXPECT_EQ(comments().refineSessionFor(takeId).comments, thread) << takeId.toStdString();
    }
}

TEST_F(Comments, EditsMadeBeforeTheyAreReadAreMadeOnceTheyAreInTheirOrder) {
    const QString other = u"rec_2"_s;
    for (const RefineComment& comment :
         {test::makeComment(a), test::makeComment(b), test::makeComment(c, other)}) {
        comments().addRefineComment(comment);
    }
    restart(false);
    context.projects[context.activeId].currentRound = 1;
    const Timestamp viewedAt = clock.now();
    RefineComment added = test::makeComment(u"added"_s);
    added.createdAt = clock.nowUtc() + 1min;
    for (const QString& id : {u"dropped"_s, b}) {
        comments().addRefineComment(test::makeComment(id));
        comments().deleteRefineComment(take, id);
    }
    // The stored b went first, and its twin added since goes now.
    comments().deleteRefineComment(take, b);
    comments().addRefineComment(added);
    comments().toggleReaction(take, a, c);
    comments().removeRefineSessions({other});
    comments().markRefineCommentsViewed(take);
    clock.advance(1h);
    context.projects[context.activeId].currentRound = 2;
    EXPECT_TRUE(comments().refineCommentsFor(take).isEmpty());

    test::await(comments().load());
    for (const char* when : {"once read", "after a restart"}) {
        SCOPED_TRACE(when);
        const QList<RefineComment> thread = comments().refineCommentsFor(take);
        EXPECT_EQ(idsOf(thread), "a added");
        EXPECT_EQ(thread.value(1).round, 1);
        EXPECT_EQ(thread.value(0).reactions.value(c), 1);
        EXPECT_TRUE(comments().refineCommentsFor(other).isEmpty());
        EXPECT_EQ(comments().refineSessionFor(take).lastViewedAt.value().microsecondsSinceEpoch(),
                  viewedAt.microsecondsSinceEpoch());
        restart();
    }
}

// Until the comments are read, the one that an import would merge into is still on the disk alone,
// and a row written for the import would take its place.
TEST_F(Comments, AnImportBeforeTheyAreReadIsRefusedAndLeavesTheStoredOnesAlone) {
    RefineComment stored = test::makeComment(a);
    stored.reactions.insert(c, 1);
    comments().addRefineComment(stored);
    const QList<RefineComment> thread = comments().refineCommentsFor(take);
    restart(false);

    RefineComment incoming = test::makeComment(a);
    incoming.text = u"From elsewhere"_s;
    incoming.createdAt = clock.nowUtc() + 1h;
    for (const RefineComment& arriving : {incoming, test::makeComment(b)}) {
        EXPECT_THROW(std::ignore = comments().importOrMergeRefineComment(arriving),
                     CommentsNotReadException);
    }
    flush();
    test::await(comments().load());
    EXPECT_EQ(comments().refineCommentsFor(take), thread);
    restart();
    EXPECT_EQ(comments().refineCommentsFor(take), thread);
}

TEST_F(Comments, AudioLetGoBeforeTheCommentsAreReadGoesOnceTheyAreUnlessOneNamesIt) {
    RefineComment spoken = test::makeComment(a);
    spoken.audioPath = file(a);
    comments().addRefineComment(spoken);
    const QString gone = addTake(b).filePath;
    restart(false);
    takes().permanentlyDeleteRecording(b);
    core().deleteFilesIfUnreferenced(MediaKind::audio, {*spoken.audioPath});
    flush();
    EXPECT_TRUE(QFile::exists(gone));

    test::await(comments().load());
    flush();
    EXPECT_FALSE(QFile::exists(gone));
    EXPECT_TRUE(QFile::exists(*spoken.audioPath));
}

TEST_F(Comments, AMergeDeletesTheVoiceNoteItReplaces) {
    RefineComment comment = test::makeComment();
    const QString first = file(a);
    comment.audioPath = first;
    EXPECT_TRUE(comments().importOrMergeRefineComment(comment));
    comment.audioPath = file(b);
    EXPECT_FALSE(comments().importOrMergeRefineComment(comment));
    flush();
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_EQ(comments().refineCommentsFor(take), QList{comment});

    for (const QString& neverArrived : {QString(), profile.supportPath(u"missing"_s)}) {
        RefineComment incoming = comment;
        incoming.audioPath = neverArrived;
        comments().importOrMergeRefineComment(incoming);
        flush();
        EXPECT_TRUE(QFile::exists(*comment.audioPath));
        EXPECT_EQ(comments().refineCommentsFor(take), QList{comment});
    }
}

// A bundle may bring thousands of comments on one take, and the window waits for them.
TEST_F(Comments, ArriveOnALongThreadInTimeInProportionToTheirCount) {
    const auto arrivalTime = [this](const QString& takeId, int count) {
        const auto arrive = [this, takeId, count](bool isNew) {
            for (int number = 0; number < count; ++number) {
                const auto comment = test::makeComment(QString::number(number), takeId);
                EXPECT_EQ(comments().importOrMergeRefineComment(comment), isNew);
            }
        };
        const test::ThreadClock clock;
        // As a bundle is applied: in one batch of changes.
        const StoreCore::Batch batch(core());
        arrive(true);
        // Arriving again, as from a second bundle, each merges into its like and changes nothing.
        arrive(false);
        arrive(false);
        return clock.elapsed();
    };
    const qint64 few = arrivalTime(u"rec_few"_s, 2000);
    const qint64 many = arrivalTime(u"rec_many"_s, 8000);
    EXPECT_LT(many, 8 * few) << few << " ms for 2000 comments, " << many << " ms for 8000";
    EXPECT_EQ(comments().refineSessionFor(u"rec_many"_s).comments.size(), 8000);
}

// Twins share an id: a merge goes into the first, a deletion takes all, however the thread moved,
// on a short thread and on one long enough to be looked up through tables.
TEST_F(Comments, AMergeFindsTheFirstTwinAfterTheThreadChanges) {
    for (const int others : {0, 40}) {
        const QString thread = take + QString::number(others);
        for (const QString& id : {a, b, c, b, c}) {
            comments().addRefineComment(test::makeComment(id, thread));
        }
        for (int number = 0; number < others; ++number) {
            comments().addRefineComment(
                test::makeComment(u"other"_s + QString::number(number), thread));
        }
        RefineComment incoming = test::makeComment(c, thread);
        incoming.text = u"Merged"_s;
        incoming.createdAt = incoming.createdAt + 1min;
        const auto texts = [this, &thread] {
            QStringList texts;
            for (const RefineComment& comment : comments().refineSessionFor(thread).comments) {
                if (!comment.id.startsWith(u"other"_s)) {
                    texts.append(comment.id + u':' + comment.text);
                }
            }
            return texts;
        };

        comments().deleteRefineComment(thread, a);
        EXPECT_FALSE(comments().importOrMergeRefineComment(incoming));
        EXPECT_EQ(texts(), (QStringList{u"b:Text of b"_s, u"c:Merged"_s, u"b:Text of b"_s,
                                        u"c:Text of c"_s}));
        comments().deleteRefineComment(thread, b);
        comments().deleteRefineComment(thread, b);
        restart();
        incoming.text = u"Again"_s;
        incoming.createdAt = incoming.createdAt + 1min;
        EXPECT_FALSE(comments().importOrMergeRefineComment(incoming));
        EXPECT_EQ(texts(), (QStringList{u"c:Again"_s, u"c:Text of c"_s}));
        comments().deleteRefineComment(thread, c);
        comments().deleteRefineComment(thread, c);
        EXPECT_TRUE(comments().importOrMergeRefineComment(incoming));
        EXPECT_EQ(texts(), QStringList{u"c:Again"_s});
        EXPECT_EQ(comments().refineSessionFor(thread).comments.size(), others + 1);
    }
}

// A store sends its twins under ids of their own; a peer that sends them back, as with its
// replies, sends those ids. Each merges into the twin it was made from, on a short thread and on
// one long enough to be looked up through tables.
TEST_F(Comments, TwinsSentUnderIdsOfTheirOwnMergeBackIntoThemselves) {
    for (const int others : {0, 40}) {
        const QString first = take + QString::number(others);
        const QString second = u"rec_2_"_s + QString::number(others);
        // The second take's twins are stored later first, and sent in the order of their thread.
        const QList<std::pair<QString, QString>> sent = {{a, first}, {a, second}, {a, second}};
        RefineComment later = test::makeComment(a, second);
        later.createdAt = later.createdAt + 1s;
        for (const RefineComment& comment :
             {test::makeComment(a, first), later, test::makeComment(a, second)}) {
            comments().addRefineComment(comment);
        }
        for (int number = 0; number < others; ++number) {
            comments().addRefineComment(
                test::makeComment(u"other"_s + QString::number(number), second));
        }
        QList<RefineComment> returned;
        const QStringList travelled = partedCommentIds(sent);
        for (qsizetype index = 0; index < sent.size(); ++index) {
            RefineComment back =
                comments().refineCommentsFor(sent[index].second)[index == 2 ? 1 : 0];
            back.id = travelled[index];
            back.audioReferenceMs = index;
            returned.append(back);
        }
        restart();
        for (const RefineComment& back : returned) {
            EXPECT_FALSE(comments().importOrMergeRefineComment(back)) << back.id.toStdString();
        }
        using Marks = QList<std::pair<qint64, std::optional<qint64>>>;
        const auto marks = [this](const QString& thread) {
            Marks marks;
            for (const RefineComment& comment : comments().refineSessionFor(thread).comments) {
                if (comment.id == a) {
                    marks.append(
                        {comment.createdAt.microsecondsSinceEpoch(), comment.audioReferenceMs});
                }
            }
            return marks;
        };
        const qint64 at = test::makeComment(a, first).createdAt.microsecondsSinceEpoch();
        EXPECT_EQ(marks(first), (Marks{{at, 0}}));
        EXPECT_EQ(marks(second), (Marks{{at + 1'000'000, 2}, {at, 1}}));

        // An id that only looks like a twin's is a comment of its own.
        const QString stranger = a + u"_000000000000"_s;
        EXPECT_TRUE(comments().importOrMergeRefineComment(test::makeComment(stranger, second)));
        EXPECT_EQ(comments().refineSessionFor(second).comments.size(), others + 3);
    }
}

// Twins come from other installs, from hand-edited stores and from earlier versions, which named a
// comment by its millisecond alone. Removing or reacting to one leaves the others as they were,
// however long the thread, and across a restart.
TEST_F(Comments, AnEditOfOneTwinLeavesTheOthers) {
    for (const int others : {0, 40}) {
        const QString thread = take + QString::number(others);
        for (int number = 0; number < others; ++number) {
            comments().addRefineComment(
                test::makeComment(u"other"_s + QString::number(number), thread));
        }
        QList<RefineComment> twins;
        for (const QString& text : {u"First"_s, u"Second"_s, u"Third"_s}) {
            RefineComment twin = test::makeComment(a, thread);
            twin.text = text;
            comments().addRefineComment(twin);
            twins.append(comments().refineSessionFor(thread).comments.last());
        }
        const auto texts = [this, &thread] {
            QStringList texts;
            for (const RefineComment& comment : comments().refineSessionFor(thread).comments) {
                if (comment.id == a) {
                    texts.append(comment.text + (comment.reactions.isEmpty() ? u""_s : u"*"_s));
                }
            }
            return texts;
        };

        comments().toggleReaction(twins[2], b);
        comments().deleteRefineComment(twins[1]);
        EXPECT_EQ(texts(), (QStringList{u"First"_s, u"Third*"_s})) << others;
        restart();
        EXPECT_EQ(texts(), (QStringList{u"First"_s, u"Third*"_s})) << others;
        // By its id alone, the first is meant.
        comments().deleteRefineComment(thread, a);
        restart();
        EXPECT_EQ(texts(), QStringList{u"Third*"_s}) << others;
    }
}

// A thread grows past the length from which it is looked up through tables and shrinks back, by
// adds, twins, merges, reactions and deletions in a fixed random order, with restarts: it always
// holds what a plain list would, and every comment keeps a row of its own.
TEST_F(Comments, AThreadThatGrowsAndShrinksAcrossItsTablesStaysWhatAListWouldHold) {
    struct Held {
        QString id;
        QString text;
        bool liked = false;
    };
    QList<Held> expected;
    const auto held = [this] {
        QList<Held> thread;
        for (const RefineComment& comment : comments().refineSessionFor(take).comments) {
            thread.append({comment.id, comment.text, comment.reactions.contains(a)});
        }
        return thread;
    };
    const auto asText = [](const QList<Held>& comments) {
        QStringList texts;
        for (const Held& comment : comments) {
            texts.append(comment.id + u':' + comment.text + (comment.liked ? u"*"_s : u""_s));
        }
        return texts.join(u' ').toStdString();
    };
    const auto first = [&expected](const QString& id) {
        return std::ranges::find(expected, id, &Held::id);
    };
    // Ids that differ only by the mark that tells twins' rows apart.
    const QStringList ids = {a, b, c, u"a+"_s, u"b+"_s, u"a++"_s, u"d"_s, u"e"_s};
    std::minstd_rand random(7);
    const auto pick = [&random](qsizetype count) {
        return static_cast<qsizetype>(random() % static_cast<quint64>(count));
    };
    Timestamp later = test::makeComment(a).createdAt;
    for (int step = 0; step < 600; ++step) {
        // Grows to some 30 comments in the first and third hundred steps, shrinks in the others.
        const bool growing = (step / 100) % 2 == 0;
        const QString id = ids.at(pick(ids.size()));
        // Out of ten: adds, merges, reactions and deletions up to these, and then a restart.
        const std::array<qsizetype, 4> upTo =
            growing ? std::array<qsizetype, 4>{5, 7, 8, 9} : std::array<qsizetype, 4>{1, 3, 5, 9};
        const qsizetype roll = pick(10);
        if (roll < upTo[0]) {
            comments().addRefineComment(test::makeComment(id, take));
            expected.append({id, u"Text of "_s + id});
        } else if (roll < upTo[1]) {
            RefineComment incoming = test::makeComment(id, take);
            later = later + 1min;
            incoming.createdAt = later;
            incoming.text = u"Merged "_s + QString::number(step);
            const bool isNew = first(id) == expected.end();
            EXPECT_EQ(comments().importOrMergeRefineComment(incoming), isNew) << step;
            if (isNew) {
                expected.append({id, incoming.text});
            } else {
                first(id)->text = incoming.text;
            }
        } else if (roll < upTo[2]) {
            comments().toggleReaction(take, id, a);
            if (const auto found = first(id); found != expected.end()) {
                found->liked = !found->liked;
            }
        } else if (roll < upTo[3]) {
            if (const auto found = first(id); found != expected.end()) {
                expected.erase(found);
            }
            comments().deleteRefineComment(take, id);
        } else {
            restart();
        }
        ASSERT_EQ(asText(held()), asText(expected)) << "step " << step;
    }
    restart();
    EXPECT_EQ(asText(held()), asText(expected));
}

// Comments come at any time of the thread, as bundles bring them, and change or go: the thread
// keeps its order by time without sorting itself, and what it tells changed, played on a copy of
// it, leaves that copy as the thread is; after more changes at once than it keeps, it says so.
TEST_F(Comments, AThreadKeepsItsOrderAndTellsWhatChanged) {
    const auto stableSorted = [this] {
        QList<RefineComment> sorted = comments().refineSessionFor(take).comments;
        std::ranges::stable_sort(sorted, {}, [](const RefineComment& comment) {
            return std::pair(comment.round, comment.createdAt.microsecondsSinceEpoch());
        });
        return sorted;
    };
    const auto shown = [this] {
        QStringList rowIds;
        QList<RefineComment> thread;
        for (const ThreadEntry& entry : comments().threadEntries(take, 0, 1000)) {
            rowIds.append(entry.rowId);
            thread.append(entry.comment);
        }
        return std::pair(rowIds, thread);
    };
    QStringList copy;
    quint64 revision = comments().revision();
    const auto follow = [&] {
        const auto changes = comments().threadChangesSince(take, revision);
        revision = comments().revision();
        if (!changes) {
            return false;
        }
        for (const ThreadChange& change : *changes) {
            if (change.kind == ThreadChange::Kind::removed) {
                copy.removeAt(change.place);
            } else if (change.kind == ThreadChange::Kind::added) {
                copy.insert(change.place, comments().threadEntries(take, change.place, 1)[0].rowId);
            }
        }
        return true;
    };
    std::minstd_rand random(11);
    const auto pick = [&random](qsizetype count) {
        return static_cast<qsizetype>(random() % static_cast<quint64>(count));
    };
    const Timestamp start = test::makeComment(a).createdAt;
    const auto at = [&start](qsizetype minute) { return start + std::chrono::minutes(minute); };
    for (int step = 0; step < 400; ++step) {
        const QString id = u"c"_s + QString::number(pick(60));
        const qsizetype roll = pick(10);
        if (roll < 5) {
            RefineComment comment = test::makeComment(id, take);
            // Mostly later than all before, as comments are written; some in between, and some
            // at the same time as another.
            comment.createdAt = at(roll < 3 ? step : pick(step + 1));
            comments().addRefineComment(comment);
        } else if (roll < 7) {
            RefineComment incoming = test::makeComment(id, take);
            incoming.createdAt = at(pick(step + 1) + 1000);
            incoming.text = u"Merged "_s + QString::number(step);
            comments().importOrMergeRefineComment(incoming);
        } else if (roll < 8) {
            comments().toggleReaction(take, id, a);
        } else {
            comments().deleteRefineComment(take, id);
        }
        const bool followed = follow();
        if (step == 0) {
            // The thread came with this step.
            copy = shown().first;
        } else {
            ASSERT_TRUE(followed) << step;
        }
        const auto [rowIds, thread] = shown();
        ASSERT_EQ(copy, rowIds) << step;
        ASSERT_EQ(thread, stableSorted()) << step;
        ASSERT_EQ(comments().refineCommentsFor(take), thread) << step;
        ASSERT_EQ(comments().threadSize(take), thread.size()) << step;
    }
    for (int number = 0; number < 40; ++number) {
        comments().addRefineComment(test::makeComment(u"more"_s + QString::number(number), take));
    }
    EXPECT_FALSE(follow());
    restart();
    // Read from the disk, the thread is shown whole first.
    EXPECT_FALSE(comments().threadChangesSince(take, 0));
    EXPECT_EQ(comments().refineCommentsFor(take), stableSorted());
}

TEST_F(Comments, GoWithTheirTakeOnlyWhenItIsDeletedForGood) {
    RefineComment comment = test::makeComment();
    comment.audioPath = file(a);
    comments().addRefineComment(comment);
    addTake(take);
    takes().removeRecording(take);
    const auto edited = addTake(take);
    addTake(b, [](TranslationRecording& other) { other.projectId = b; });
    flush();
    EXPECT_TRUE(QFile::exists(edited.filePath));
    EXPECT_EQ(takes().refineCommentsForProjectId(context.activeId), QList{comment});

    takes().removeProjectTakes(context.activeId);
    flush();
    EXPECT_FALSE(QFile::exists(edited.filePath) || QFile::exists(*comment.audioPath));
    restart();
    EXPECT_TRUE(comments().refineCommentsFor(take).isEmpty());
    EXPECT_EQ(idsOf(takes().recordingsForProjectId({})), "b");
}

TEST_F(Images, BelongToOneProjectAndShareTheirFiles) {
    const UserImageReference ours{context.activeId, c, {a, file(a)}};
    const UserImageReference theirs{b, c, ours.image};
    for (const UserImageReference& reference : {ours, theirs, ours}) {
        images().importImageReference(reference);
    }
    images().updateImageReferenceLabel(a, u" Well "_s);
    restart();
    ASSERT_EQ(images().imageReferencesFor(c).size(), 1);
    EXPECT_EQ(images().imageReferencesFor(c)[0].image.label, u"Well"_s);
    EXPECT_EQ(images().imageReferencesForProject(b), QList{theirs});

    images().deleteImageReference(a);
    flush();
    EXPECT_TRUE(QFile::exists(ours.image.path));
    images().removeProjectImages(b);
    flush();
    EXPECT_FALSE(QFile::exists(ours.image.path));
}

TEST_F(Images, KeepARenamedLabelOnOneLineAndTheSameNameUnstamped) {
    const Timestamp added = clock.now();
    images().addImageReference({context.activeId, c, {a, file(a), u"Well side"_s}, added});
    const auto labelled = [this] { return images().imageReferencesFor(c).value(0); };
    clock.advance(1h);
    images().updateImageReferenceLabel(a, u"\tWell\nside\u0007 "_s);
    EXPECT_EQ(labelled().labelUpdatedAt, added);

    images().updateImageReferenceLabel(a, u"Old\u2028well\u0000"_s);
    restart();
    EXPECT_EQ(labelled().image.label, u"Old well"_s);
    EXPECT_EQ(labelled().labelUpdatedAt, clock.now());
}

TEST_F(Images, TwoRowsOfOnePictureBecomeOneWithTheLaterLabel) {
    images().addImageReference({context.activeId, c, {a, file(a), u"old"_s}, clock.now()});
    images().addImageReference({context.activeId, c, {a, u"/gone"_s, u"new"_s}, clock.now() + 1h});
    images().addImageReference({context.activeId, c, {b, u"/gone"_s}});
    restart();
    const UserImageReference joined{context.activeId, c, {a, file(a), u"new"_s}, clock.now() + 1h};
    EXPECT_EQ(images().imageReferencesFor(c), QList{joined});
    // The second row of the first picture goes; the picture that is away keeps its own.
    EXPECT_EQ(profile.preferences().rows(u"user_image_references"_s).size(), 2U);
}

// A picture that is away at a start is left out, and back with its file; a row that names no
// file goes. The rows kept aside go with their project.
TEST_F(Images, APictureAwayAtAStartIsBackWithItsFile) {
    const UserImageReference away{context.activeId, c, {a, file(a), u"Well"_s}, clock.now()};
    images().addImageReference(away);
    images().addImageReference({context.activeId, c, {b, QString()}});
    const QString aside = away.image.path + u".aside"_s;
    ASSERT_TRUE(QFile::rename(away.image.path, aside));
    restart();
    EXPECT_TRUE(images().imageReferencesFor(c).isEmpty());
    images().addImageReference({context.activeId, c, {c, file(c)}});
    flush();
    EXPECT_EQ(profile.preferences().rows(u"user_image_references"_s).size(), 2U);

    ASSERT_TRUE(QFile::rename(aside, away.image.path));
    restart();
    EXPECT_EQ(images().imageReferencesFor(c).value(0), away);
    ASSERT_TRUE(QFile::remove(away.image.path));
    restart();
    images().removeProjectImages(context.activeId);
    flush();
    EXPECT_TRUE(profile.preferences().keys().isEmpty());
}

} // namespace
} // namespace orvel
