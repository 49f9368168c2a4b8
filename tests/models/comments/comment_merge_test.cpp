/*
 * Checks how mergeRefineComment joins a local and an incoming copy of a comment: which text and
 * voice note survive, which audio path is reported as displaced, and how reactions and images are
 * united.
 */
#include "models/comments/comment_merge.h"
#include "support/records/builders.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

RefineComment voiceNote(const QString& name, Timestamp createdAt) {
    return {.text = name, .audioPath = name, .createdAt = createdAt};
}

TEST(CommentMerge, DeletesAVoiceNoteOnlyWhenItIsKnownNotToBeNewer) {
    const Timestamp now = test::recordTime();
    const QString ours = u"ours"_s;
    const QString theirs = u"theirs"_s;
    // At equal times our text stays, but the incoming audio replaces ours. When one time is
    // unknown the dated side wins, yet nothing is displaced, because the losing note cannot be
    // shown to be older.
    const struct {
        Timestamp local, incoming;
        QString text, audio, displaced;
    } cases[] = {
        {now, now + 1s, theirs, theirs, ours},
        {now, now, ours, theirs, ours},
        {now, now - 1s, ours, ours, {}},
        {now, unknownTimestamp, ours, ours, {}},
        {unknownTimestamp, now, theirs, theirs, {}},
    };
    for (const auto& [local, incoming, text, audio, displaced] : cases) {
        const auto merge = mergeRefineComment(voiceNote(ours, local), voiceNote(theirs, incoming));
        EXPECT_EQ(merge.comment.text, text);
        EXPECT_EQ(merge.comment.audioPath, audio);
        EXPECT_EQ(merge.displacedAudio, displaced);
    }
}

TEST(CommentMerge, UnitesReactionsAndImages) {
    const QString a = u"a"_s;
    const QString b = u"b"_s;
    const QString c = u"c"_s;
    const auto merged =
        mergeRefineComment({.reactions = {{a, 1}, {b, 2}}, .images = {{a, u"/ours"_s}}},
                           {.reactions = {{c, 1}, {a, 3}, {b, 1}}, .images = {{b}, {a}, {b}}})
            .comment;
    // The larger count wins: a is max(1, 3) = 3 and b is max(2, 1) = 2, while c comes from the
    // incoming side alone.
    EXPECT_EQ(merged.reactions.values(), (QList{3, 2, 1}));
    // Images are matched by id: our a keeps its path although the incoming a has none, and b, sent
    // twice, is added once.
    EXPECT_EQ(merged.images, (QList<ImageAsset>{{a, u"/ours"_s}, {b}}));
}

} // namespace
} // namespace orvel
