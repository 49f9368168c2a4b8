/*
 * Takes comments through losing and regaining their voice note, and checks what the store shows,
 * merges, restores and deletes meanwhile. The tests rename a note's file away and restart, after
 * which the comment is out of sight though its record is still held; renaming the file back and
 * restarting shows it again. Between those two steps they import, take back or delete comments. A
 * flush comes before the checks on whether a file or the preferences key is still there, so that
 * these see finished work.
 */
#include "stores_fixture.h"

#include "providers/comments/comment_store.h"

namespace orvel {
namespace {

using KeptAsideComments = test::StoresFixture;

// These short strings serve as comment ids, reaction keys, picture ids and file names alike. The
// take below has to be the one makeComment uses by default, since the tests look for its comments
// there.
const QString a = u"a"_s;
const QString b = u"b"_s;
const QString take = u"rec_1"_s;

// A comment sent back while its voice note is away here is the one kept aside: it shows at once
// when it brings its voice note, else once the note is back, and never twice.
TEST_F(KeptAsideComments, MergeWhatArrivesWithTheirIdWhileTheirVoiceNoteIsAway) {
    for (const bool bringsNote : {true, false}) {
        SCOPED_TRACE(bringsNote);
        RefineComment sent = test::makeComment(a);
        sent.audioPath = file(u"note.m4a"_s);
        sent.audioDurationMs = 2000;
        sent.reactions = {{a, 1}};
        comments().addRefineComment(sent);
        // Read back from the store, because the later comparisons are with the comment as the
        // store holds it.
        RefineComment local = comments().refineSessionFor(take).comments.value(0);
        const QString aside = *local.audioPath + u".aside"_s;
        ASSERT_TRUE(QFile::rename(*local.audioPath, aside));
        restart();
        ASSERT_TRUE(comments().refineCommentsFor(take).isEmpty());

        RefineComment back = local;
        // The merged comment expected below starts from the local one, so an empty text that
        // arrives must not wipe the text already here.
        back.text.clear();
        // No file is ever made at the second path, so in that round the arriving comment has no
        // voice note to show either.
        back.audioPath = bringsNote ? file(u"back.m4a"_s) : profile.supportPath(u"never.m4a"_s);
        back.audioDurationMs = 3000;
        back.reactions = {{b, 1}};
        EXPECT_FALSE(comments().importOrMergeRefineComment(back));

        RefineComment merged = local;
        // Reactions from both sides are joined in either round. The note's path and duration
        // change together: 3000 ms with back.m4a when that file came along, otherwise still 2000
        // ms with the old path.
        merged.reactions = {{a, 1}, {b, 1}};
        if (bringsNote) {
            merged.audioPath = back.audioPath;
            merged.audioDurationMs = back.audioDurationMs;
        }
        EXPECT_EQ(comments().refineCommentsFor(take),
                  bringsNote ? QList{merged} : QList<RefineComment>());
        // The same answer after a restart shows that the merge was stored and not just held in
        // memory.
        restart();
        EXPECT_EQ(comments().refineCommentsFor(take),
                  bringsNote ? QList{merged} : QList<RefineComment>());
        // The first note returns in both rounds. Where back.m4a already brought the comment into
        // sight, the list must still hold one entry.
        ASSERT_TRUE(QFile::rename(aside, *local.audioPath));
        restart();
        EXPECT_EQ(comments().refineCommentsFor(take), QList{merged});

        // Empties the take for the next round, which adds the same id again. The key can only
        // vanish if nothing kept aside remains under it.
        comments().removeRefineSessions({take});
        flush();
        EXPECT_FALSE(profile.preferences().containsKey(u"refine_sessions"_s));
    }
}

// An import that the disk refused is taken back whole: a comment kept aside that it merged, or
// brought into sight with a voice note, is kept aside again as it was, with its pictures.
TEST_F(KeptAsideComments, AreKeptAsideAgainAsTheyWereWhenAnImportIsTakenBack) {
    for (const bool bringsNote : {true, false}) {
        SCOPED_TRACE(bringsNote);
        RefineComment sent = test::makeComment(a);
        sent.audioPath = file(u"note.m4a"_s);
        sent.images = {{a, file(a)}};
        comments().addRefineComment(sent);
        const RefineComment local = comments().refineSessionFor(take).comments.value(0);
        const QString aside = *local.audioPath + u".aside"_s;
        ASSERT_TRUE(QFile::rename(*local.audioPath, aside));
        restart();
        // Taken before the import, as this snapshot is what the comments are put back from; it
        // covers those in sight and those kept aside.
        const CommentStore::TakeComments before = comments().takeComments(take);

        RefineComment back = local;
        // Text, pictures, note and time all differ from the local comment, so anything the import
        // leaves behind would show in the last comparison.
        back.text = u"Changed"_s;
        back.images.clear();
        back.audioPath = bringsNote ? file(u"back.m4a"_s) : profile.supportPath(u"never.m4a"_s);
        back.createdAt = local.createdAt + std::chrono::minutes(1);
        EXPECT_FALSE(comments().importOrMergeRefineComment(back));
        ASSERT_EQ(comments().refineCommentsFor(take).size(), bringsNote ? 1 : 0);
        comments().putBackRefineComments(take, before);
        EXPECT_TRUE(comments().refineCommentsFor(take).isEmpty());
        // Lets any deletion that the import or its undoing set off run first; the import named no
        // pictures, yet the local one must survive.
        flush();
        EXPECT_TRUE(QFile::exists(local.images[0].path));

        ASSERT_TRUE(QFile::rename(aside, *local.audioPath));
        restart();
        EXPECT_EQ(comments().refineCommentsFor(take), QList{local});
        comments().removeRefineSessions({take});
        flush();
    }
}

// A comment kept aside still names its pictures, which no other comment's deletion may take.
TEST_F(KeptAsideComments, KeepTheirPicturesUntilTheirTakeGoes) {
    RefineComment pictured = test::makeComment(a);
    pictured.images = {{a, file(a)}};
    RefineComment silent = test::makeComment(b);
    silent.audioPath = file(u"note.m4a"_s);
    // Both comments name one file, and only this one has a voice note to lose, so the other stays
    // in sight and can be deleted.
    silent.images = pictured.images;
    comments().addRefineComment(pictured);
    comments().addRefineComment(silent);
    const QString aside = *silent.audioPath + u".aside"_s;
    ASSERT_TRUE(QFile::rename(*silent.audioPath, aside));
    restart();
    comments().deleteRefineComment(take, a);
    flush();
    EXPECT_TRUE(QFile::exists(silent.images[0].path));

    // Removing the take's sessions drops the comment kept aside too, and with it the last record
    // naming the picture.
    comments().removeRefineSessions({take});
    flush();
    EXPECT_FALSE(QFile::exists(silent.images[0].path));
    EXPECT_FALSE(profile.preferences().containsKey(u"refine_sessions"_s));
}

// A moved comment leaves its take whole, in sight and kept aside, but the voice notes and pictures
// that other comments name, on its take or another, stay; a refused import brings it back whole.
TEST_F(KeptAsideComments, LeaveTheirTakeWithoutTheFilesOthersStillName) {
    const QString other = u"rec_2"_s;
    RefineComment away = test::makeComment(a);
    away.audioPath = file(u"away.m4a"_s);
    away.images = {{a, file(a)}};
    // Has the same id and take as the comment above. That one must be kept aside before this one
    // is added, so that the take holds the id twice: once in sight and once aside.
    RefineComment shown = test::makeComment(a);
    shown.audioPath = file(u"shared.m4a"_s);
    shown.images = away.images;
    RefineComment sibling = test::makeComment(b);
    sibling.audioPath = shown.audioPath;
    RefineComment elsewhere = test::makeComment(a, other);
    elsewhere.audioPath = shown.audioPath;
    elsewhere.images = away.images;
    comments().addRefineComment(away);
    const QString aside = *away.audioPath + u".aside"_s;
    ASSERT_TRUE(QFile::rename(*away.audioPath, aside));
    restart();
    comments().addRefineComment(shown);
    comments().addRefineComment(sibling);
    comments().addRefineComment(elsewhere);
    const CommentStore::TakeComments before = comments().takeComments(take);
    ASSERT_EQ(before.keptAside.size(), 1);
    ASSERT_EQ(before.shown.size(), 2);

    // The round that is taken back comes first, since it restores what the second round then
    // deletes for good.
    for (const bool takenBack : {true, false}) {
        SCOPED_TRACE(takenBack);
        comments().deleteRefineComments(take, a);
        flush();
        if (takenBack) {
            comments().putBackRefineComments(take, before);
            flush();
            EXPECT_EQ(comments().takeComments(take).shown.size(), 2);
            EXPECT_EQ(comments().takeComments(take).keptAside.size(), 1);
        }
        EXPECT_TRUE(QFile::exists(*shown.audioPath));
        EXPECT_TRUE(QFile::exists(away.images[0].path));
        // With its note back, a comment still kept aside would come into sight. Taken back, the
        // take shows two comments, one for each id, not three; otherwise only the sibling is left.
        ASSERT_TRUE(QFile::rename(aside, *away.audioPath));
        restart();
        const QList<RefineComment> left = comments().refineCommentsFor(take);
        EXPECT_EQ(left.size(), takenBack ? 2 : 1);
        EXPECT_EQ(std::ranges::count(left, a, &RefineComment::id), takenBack ? 1 : 0);
        EXPECT_EQ(comments().refineCommentsFor(other).size(), 1);
        ASSERT_TRUE(QFile::rename(*away.audioPath, aside));
        restart();
    }
    // This was the last comment to name the picture, so its file goes, while the sibling still
    // holds the shared voice note.
    comments().deleteRefineComments(other, a);
    flush();
    EXPECT_FALSE(QFile::exists(away.images[0].path));
    EXPECT_TRUE(QFile::exists(*shown.audioPath));
}

} // namespace
} // namespace orvel
