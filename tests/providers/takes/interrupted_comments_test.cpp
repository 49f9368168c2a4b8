// Kills a process again and again while it writes, reacts to and removes comments on one take, each
// life on the profile that the kill before left, and checks that every start finds the thread of
// one whole step, no earlier than the last that was durable.

#include "stores_fixture.h"
#include "support/child_test.h"

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr const char* profileVariable = "ORVEL_INTERRUPTED_COMMENTS_PROFILE";
/// Past any step that a life reaches.
constexpr int mostSteps = 5'000;

const QString takeId = u"take-1"_s;

/// Long, and full of direction marks, so that a write takes long enough to be cut short, and a
/// text cut in the middle of a mark shows.
QString longText(int step) {
    const QString piece = u"\u202Bكلمة\u202C word \u200F"_s;
    return u"Comment %1 "_s.arg(step) + piece.repeated(2'000);
}

/// Id, text and reactions of each stored comment, in the thread's order.
using Held = QList<std::tuple<QString, QString, QStringList>>;

Held heldBy(const CommentStore& comments) {
    Held held;
    for (const RefineComment& comment : comments.refineCommentsFor(takeId)) {
        held.append({comment.id, comment.text, comment.reactions.keys()});
    }
    return held;
}

/// Two steps of four write a comment; the others toggle a reaction on the first, or remove the
/// second, as far as there are comments for them.
void takeStep(CommentStore& comments, int step) {
    const QList<RefineComment> thread = comments.refineCommentsFor(takeId);
    switch (step % 4) {
    case 2:
        if (!thread.isEmpty()) {
            comments.toggleReaction(takeId, thread.front().id, u"👍"_s);
        }
        break;
    case 3:
        if (thread.size() >= 2) {
            comments.deleteRefineComment(takeId, thread.at(1).id);
        }
        break;
    default: {
        RefineComment comment = test::makeComment(u"comment-%1"_s.arg(step), takeId);
        comment.text = longText(step);
        comment.createdAt = Timestamp::fromMilliseconds(1'700'000'000'000 + step);
        comments.addRefineComment(comment);
    }
    }
}

/// The same steps on a thread in memory.
void takeStep(Held& held, int step) {
    switch (step % 4) {
    case 2:
        if (!held.isEmpty()) {
            QStringList& reactions = std::get<2>(held.front());
            reactions = reactions.isEmpty() ? QStringList{u"👍"_s} : QStringList{};
        }
        break;
    case 3:
        if (held.size() >= 2) {
            held.removeAt(1);
        }
        break;
    default:
        held.append({u"comment-%1"_s.arg(step), longText(step), {}});
    }
}

/// The number of steps whose thread the store holds, from `fewest` on; none when it holds the
/// thread of no whole step.
std::optional<int> stepsHeld(const QString& base, int fewest) {
    const test::ReopenedStores stores(base);
    return test::stepsGiving(heldBy(stores.comments), fewest, mostSteps,
                             [](Held& held, int step) { takeStep(held, step); });
}

/// In the child: goes on from the last step that the profile holds, and says each step once it is
/// durable.
TEST(InterruptedComments, ChildCommentsStepByStep) {
    ORVEL_CHILD_TEST_VALUE(base, profileVariable);
    const auto held = stepsHeld(base, 0);
    ASSERT_TRUE(held);
    test::ReopenedStores stores(base);
    if (!stores.takes.recordingById(takeId)) {
        TranslationRecording take = test::makeTake(takeId, u"passage-1"_s);
        take.filePath = test::makeFile(stores.audioPath(takeId), "recorded");
        take.authorFingerprint = stores.context.fingerprint;
        stores.takes.addRecording(take);
    }
    for (int step = *held + 1;; ++step) {
        takeStep(stores.comments, step);
        ASSERT_TRUE(test::await(stores.core.flush()));
        test::tellParent(step);
    }
}

TEST(InterruptedComments, AKillAnywhereLeavesTheThreadOfTheLastWholeStep) {
    test::MortalChild child(u"InterruptedComments.ChildCommentsStepByStep"_s, profileVariable);
    child.killStepAfterStep({.lives = 8, .mostFurther = 9, .within = 20ms}, stepsHeld);
}

} // namespace
} // namespace orvel
