#pragma once

#include "support/waiting.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QRandomGenerator;

namespace orvel::test {

/// This test program once more, running only the test `name` with the environment variable
/// `variable` set to `value`: work in a process of its own, which a test can kill. Its errors go
/// to ours; what it prints is its read channel. Started when it is given back.
[[nodiscard]] std::unique_ptr<QProcess> startChildTest(const QString& name, const char* variable,
                                                       const QString& value);

/// In such a child, the value that its parent gave; none in a run of the whole program, where the
/// child's test has nothing to do.
[[nodiscard]] std::optional<QString> childTestValue(const char* variable);

/// In such a child, tells its parent `count` on a line of its own at once, as `killOnceCounted`
/// reads it.
void tellParent(int count);
/// The same with `line`, as `waitForLine` reads it.
void tellParent(const char* line);
/// The same, and then holds the calling thread still until the parent kills the child there.
[[noreturn]] void tellParentAndAwaitTheKill(const char* line);

/// Begins the body of such a child's test: `name` is the value that its parent gave in `variable`.
/// In a run of the whole program, where the test has nothing to do, the test is skipped.
#define ORVEL_CHILD_TEST_VALUE(name, variable)                                                     \
    const std::optional<QString> name##Given = ::orvel::test::childTestValue(variable);            \
    if (!name##Given) {                                                                            \
        GTEST_SKIP() << "Run by the test below";                                                   \
    }                                                                                              \
    const QString& name = *name##Given

/// Kills `child` at a random moment within `within` from now, and waits until it has gone, so that
/// a test finds whatever the kill left.
void killWithin(QProcess& child, std::chrono::microseconds within, QRandomGenerator& random);

/// Reads the counts that `child` writes, one a line, until one reaches `count`, or the child ends
/// or is silent for `silence`; then kills it within `within` and gives the last count that it
/// wrote, 0 for none.
[[nodiscard]] int killOnceCounted(QProcess& child, int count, std::chrono::microseconds within,
                                  QRandomGenerator& random,
                                  std::chrono::milliseconds silence = std::chrono::minutes(1));

/// Reads what `child` writes until a line of it is `line`: false when the child ends, or is silent
/// for `silence`, first. The child's standard output must be its read channel, as it is for one
/// that `startChildTest` started.
[[nodiscard]] bool waitForLine(QProcess& child, QByteArrayView line,
                               std::chrono::milliseconds silence = std::chrono::minutes(1));

/// A test of this program to run in a child, as `startChildTest` runs it: `name`, with the
/// environment variable `variable` set to `value`.
struct ChildTest {
    QString name;
    const char* variable = nullptr;
    QString value;
};

/// Runs `child` until it writes `line`, kills it at once, and waits until it has gone: false where
/// it ended, or was silent for a minute, first.
[[nodiscard]] bool killChildTestOnLine(const ChildTest& child, QByteArrayView line);
/// The same, with the kill at a random moment within `within` of the line.
[[nodiscard]] bool killChildTestOnLine(const ChildTest& child, QByteArrayView line,
                                       std::chrono::microseconds within, QRandomGenerator& random);

/// Runs `child` until `condition` holds, tried as `waitWithoutEventsUntil` tries it whenever a file
/// in `folder` changes, and kills it at a random moment within `within` of then; waits until it has
/// gone. False where the condition did not hold within `timeout`.
[[nodiscard]] bool killChildTestOnceTrue(const ChildTest& child, const QString& folder,
                                         const std::function<bool()>& condition,
                                         std::chrono::microseconds within, QRandomGenerator& random,
                                         std::chrono::milliseconds timeout = patience);

/// How long `child`, run once to its end, takes from when `condition` holds (tried as
/// `killChildTestOnceTrue` tries it) until it writes `line`: the span that a test's kills should
/// spread over to fall inside that work on a machine of any speed. None where either never came;
/// the child is killed once it has written the line.
[[nodiscard]] std::optional<std::chrono::microseconds>
timeFromTrueToLine(const ChildTest& child, const QString& folder,
                   const std::function<bool()>& condition, QByteArrayView line);
/// The same, from one line that `child` writes to another.
[[nodiscard]] std::optional<std::chrono::microseconds>
timeBetweenLines(const ChildTest& child, QByteArrayView from, QByteArrayView to);

/// How `killLifeAfterLife` runs a child test that counts, as `killOnceCounted` reads it, from where
/// the life before it stopped.
struct ChildLives {
    int lives = 0;
    /// How many counts past the last life's each life waits for before its kill, at the fewest and
    /// at the most.
    int fewestFurther = 1;
    int mostFurther = 1;
    std::chrono::microseconds within{};
    std::chrono::milliseconds silence = std::chrono::minutes(1);
};

/// Kills `child` life after life, each within `lives.within` of its counting a random number
/// further, expects each life to have counted past the life before it, and then calls `check` with
/// what it counted, which `check` may raise to what the stores hold, and the life's number. Ends at
/// the first fatal failure.
void killLifeAfterLife(const ChildTest& child, const ChildLives& lives, QRandomGenerator& random,
                       const std::function<void(int& counted, int life)>& check);

/// Notes `count` down in `folder`, for the next life of a child whose stores do not tell how far
/// the lives before it counted.
void noteCount(const QString& folder, int count);
/// What `noteCount` last noted down in `folder`; 0 before it ever did.
[[nodiscard]] int notedCount(const QString& folder);

/// A child test of this program on a folder of its own, which `killLifeAfterLife` kills life after
/// life at moments of its own random choosing.
class MortalChild {
public:
    MortalChild(const QString& name, const char* variable) : _child{name, variable, _base.path()} {}

    /// The folder that every life of the child works in.
    [[nodiscard]] QString folder() const { return _base.path(); }
    void killLifeAfterLife(const ChildLives& lives,
                           const std::function<void(int& counted, int life)>& check) {
        test::killLifeAfterLife(_child, lives, _random, check);
    }
    /// For a child that says each step once it is durable: expects each life to leave a store that
    /// `stepsHeld(folder, fewest)` finds to hold a whole step, no earlier than the last it said.
    void
    killStepAfterStep(const ChildLives& lives,
                      const std::function<std::optional<int>(const QString&, int)>& stepsHeld) {
        killLifeAfterLife(lives, [&](int& saved, int life) {
            const auto held = stepsHeld(folder(), saved);
            ASSERT_TRUE(held) << "the store holds no whole step after " << saved << " in life "
                              << life;
            saved = *held;
        });
    }

private:
    QRandomGenerator _random{QRandomGenerator::global()->generate()};
    QTemporaryDir _base;
    ChildTest _child;
};

/// For a child that takes the same steps life after life: how many of them, from `fewest` to
/// `most`, give `stored` when `takeStep(held, step)` takes them one by one from step 1, on what is
/// empty at first; none when no number of them does.
template <typename Held, typename TakeStep>
[[nodiscard]] std::optional<int> stepsGiving(const Held& stored, int fewest, int most,
                                             TakeStep takeStep) {
    Held held{};
    for (int steps = 0; steps <= most; ++steps) {
        if (steps >= fewest && held == stored) {
            return steps;
        }
        takeStep(held, steps + 1);
    }
    return std::nullopt;
}

/// Runs the test `name` of this program, which may be a disabled one, as a user whose rights are
/// checked, as the superuser's are not, with `variable` set to a folder that such a user owns, and
/// expects it to pass. Skips the calling test when the superuser has no such user to become.
void runChildTestAsOrdinaryUser(const QString& name, const char* variable);

/// Runs the test `name` of this program, which may be a disabled one, with `variable` set to
/// `value`, in a process that has a disk of `megabytes` of its own at the folder `mountPoint`,
/// and expects it to pass. Skips the calling test where the system lets no process have such a
/// disk.
void runChildTestOnSmallDisk(const QString& name, const char* variable, const QString& value,
                             const QString& mountPoint, int megabytes);

} // namespace orvel::test
