// Kills a process again and again while it adds, renames, reorders and removes a project's own
// passages, each life on the profile that the kill before left, and checks that every start finds
// the list of one whole step, no earlier than the last that was durable.

#include "providers/passages/custom_passage_service.h"
#include "support/child_test.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr const char* profileVariable = "ORVEL_INTERRUPTED_CUSTOM_PASSAGES_PROFILE";
/// Past any step that a life reaches.
constexpr int mostSteps = 5'000;

const QString scope = u"bible"_s;

/// Id and title of each stored passage, in stored order.
using Held = QList<std::pair<QString, QString>>;

Held heldBy(const CustomPassageService& service) {
    Held held;
    for (const CustomPassage& passage : service.passages()) {
        held.append({passage.id, passage.title});
    }
    return held;
}

/// Two steps of five add a passage; the others rename the first, move it to the end, or remove
/// the second, as far as there are passages for them.
void takeStep(CustomPassageService& service, int step) {
    const QList<CustomPassage> passages = service.passages();
    switch (step % 5) {
    case 3:
        if (!passages.isEmpty()) {
            CustomPassage renamed = passages.front();
            renamed.title = u"Renamed at %1"_s.arg(step);
            service.update(renamed);
        }
        break;
    case 4:
        if (!passages.isEmpty()) {
            service.moveActiveBefore(std::nullopt, passages.front().id);
        }
        break;
    case 0:
        if (passages.size() >= 2) {
            service.remove(passages.at(1).id);
        }
        break;
    default:
        // Long titles, so that a write takes long enough to be cut short.
        service.add({.id = u"custom-%1"_s.arg(step),
                     .title = u"Passage %1 "_s.arg(step) + QString(2'000, u'x'),
                     .indexReference = u"43003016-43003018"_s});
    }
}

/// The same steps on a list in memory.
void takeStep(Held& held, int step) {
    switch (step % 5) {
    case 3:
        if (!held.isEmpty()) {
            held.front().second = u"Renamed at %1"_s.arg(step);
        }
        break;
    case 4:
        if (!held.isEmpty()) {
            held.append(held.takeFirst());
        }
        break;
    case 0:
        if (held.size() >= 2) {
            held.removeAt(1);
        }
        break;
    default:
        held.append({u"custom-%1"_s.arg(step), u"Passage %1 "_s.arg(step) + QString(2'000, u'x')});
    }
}

/// The number of steps whose list the store holds, from `fewest` on; none when it holds the list
/// of no whole step.
std::optional<int> stepsHeld(const QString& base, int fewest) {
    test::ReopenedProfile profile(base);
    CustomPassageService service(profile.preferences);
    service.load(scope);
    return test::stepsGiving(heldBy(service), fewest, mostSteps,
                             [](Held& held, int step) { takeStep(held, step); });
}

/// In the child: goes on from the last step that the profile holds, and says each step once it is
/// durable.
TEST(InterruptedCustomPassages, ChildEditsThemStepByStep) {
    ORVEL_CHILD_TEST_VALUE(base, profileVariable);
    const auto held = stepsHeld(base, 0);
    ASSERT_TRUE(held);
    test::ReopenedProfile profile(base);
    CustomPassageService service(profile.preferences);
    service.load(scope);
    for (int step = *held + 1;; ++step) {
        takeStep(service, step);
        ASSERT_TRUE(test::await(profile.preferences.flush()));
        test::tellParent(step);
    }
}

TEST(InterruptedCustomPassages, AKillAnywhereLeavesTheLastWholeStep) {
    test::MortalChild child(u"InterruptedCustomPassages.ChildEditsThemStepByStep"_s,
                            profileVariable);
    child.killStepAfterStep({.lives = 8, .mostFurther = 9, .within = 20ms}, stepsHeld);
}

} // namespace
} // namespace orvel
