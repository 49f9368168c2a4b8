// Kills a process again and again while it makes projects, chooses passages, pins references and
// changes settings and the interface language, each life on the profile that the kill before left,
// and checks that every start finds the state of one whole step, no earlier than the last that was
// durable.

#include "l10n/interface_language.h"
#include "models/references/reference_audio.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/selection/reference_audio_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/store/store_core.h"
#include "support/child_test.h"
#include "support/records/builders.h"
#include "support/state/test_install.h"
#include "utils/json.h"
#include "utils/json_codec.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr const char* profileVariable = "ORVEL_INTERRUPTED_SETTINGS_PROFILE";
/// Past any step that a life reaches.
constexpr int mostSteps = 5'000;

/// What the stores hold after some steps of the child.
struct Held {
    QStringList projects;
    QStringList locallyCreated;
    QString active;
    QMap<QString, QString> passageByScope;
    QMap<QString, QStringList> pinsByScope;
    double playbackRate = 1.0;
    int tab = 0;
    bool showsScriptureText = false;
    QString voice;
    QString uiLanguage = u"en"_s;

    bool operator==(const Held&) const = default;
};

QString scopeOf(const QString& projectId) {
    return projectId.isEmpty() ? u"__global__"_s : projectId;
}

QString pinKeyAt(int step) {
    return u"scripture:%1"_s.arg(step);
}

/// The interface language that a step chooses: each in turn, from the second on.
QString uiLanguageAt(int step) {
    const auto languages = interfaceLanguages();
    return languages[std::size_t(step / 7) % languages.size()].tag.toString();
}

/// Each step changes one thing, except the fifth of every seven, which changes two at once.
void takeStep(OrvelAppState& state, int step) {
    switch (step % 7) {
    case 1:
        state.projects().createProject(test::makeProject(u"p-%1"_s.arg(step)));
        break;
    case 2:
        state.selection().selectPericope(test::makePericope(u"passage-%1"_s.arg(step)));
        break;
    case 3:
        state.referenceAudio().togglePinReferenceAudio(*ReferenceAudio::fromKey(pinKeyAt(step)));
        break;
    case 4:
        state.settings().setPlaybackRate(1 + step / 1000.0);
        break;
    case 5:
        state.settings().setTabIndex(step % 5);
        state.settings().toggleShowPlaybackText(PlaybackTextContentType::scripture);
        break;
    case 6:
        state.settings().setTtsVoiceName(u"voice-%1"_s.arg(step));
        break;
    default:
        state.settings().setUiLanguage(uiLanguageAt(step));
    }
}

Held afterSteps(int steps) {
    Held held;
    for (int step = 1; step <= steps; ++step) {
        switch (step % 7) {
        case 1:
            held.active = u"p-%1"_s.arg(step);
            held.projects.append(held.active);
            held.locallyCreated.append(held.active);
            break;
        case 2:
            held.passageByScope.insert(scopeOf(held.active), u"passage-%1"_s.arg(step));
            break;
        case 3:
            held.pinsByScope[scopeOf(held.active)].append(pinKeyAt(step));
            held.pinsByScope[scopeOf(held.active)].sort();
            break;
        case 4:
            held.playbackRate = 1 + step / 1000.0;
            break;
        case 5:
            held.tab = step % 5;
            held.showsScriptureText = !held.showsScriptureText;
            break;
        case 6:
            held.voice = u"voice-%1"_s.arg(step);
            break;
        default:
            held.uiLanguage = uiLanguageAt(step);
        }
    }
    return held;
}

/// The passages and pins of every scope as stored, the rest as the state has loaded it.
Held heldBy(const OrvelAppState& state, const PreferenceStore& preferences) {
    Held held{.locallyCreated = state.projects().locallyCreatedProjectIds(),
              .active = state.projects().activeProjectId(),
              .playbackRate = state.settings().playbackRate(),
              .tab = state.settings().currentTabIndex(),
              .showsScriptureText =
                  state.settings().showPlaybackText(PlaybackTextContentType::scripture),
              .voice = state.settings().ttsVoiceName(),
              .uiLanguage = state.settings().uiLanguage()};
    for (const Project& project : state.projects().allProjectsIncludingDeleted()) {
        held.projects.append(project.id);
    }
    const auto stored = [&preferences](const QString& key) {
        return parseJson(QStringView(preferences.getString(key).value_or(u"{}"_s)));
    };
    for (const auto& [scope, passage] :
         decodeValidEntries<Pericope>(stored(u"selected_pericope_by_project"_s))) {
        held.passageByScope.insert(scope, passage.id);
    }
    for (const auto& [scope, keys] :
         decodeValidEntries<QStringList>(stored(u"ref_audio_pins_by_project"_s))) {
        held.pinsByScope.insert(scope, keys);
    }
    return held;
}

/// The number of steps whose state the stores hold, from `fewest` on; none when they hold the
/// state of no whole step.
std::optional<int> stepsHeld(const test::ReopenedInstall& install, int fewest) {
    const Held held = heldBy(install.state, install.profile.preferences);
    for (int steps = fewest; steps <= mostSteps; ++steps) {
        if (afterSteps(steps) == held) {
            return steps;
        }
    }
    return std::nullopt;
}

/// In the child: goes on from the last step that the profile holds, and says each step once it is
/// durable.
TEST(InterruptedSettings, ChildChangesThemStepByStep) {
    ORVEL_CHILD_TEST_VALUE(base, profileVariable);
    test::ReopenedInstall install(base);
    const auto held = stepsHeld(install, 0);
    ASSERT_TRUE(held);
    for (int step = *held + 1;; ++step) {
        takeStep(install.state, step);
        ASSERT_TRUE(test::await(install.state.flush()));
        test::tellParent(step);
    }
}

TEST(InterruptedSettings, AKillAnywhereLeavesTheLastWholeStep) {
    test::MortalChild child(u"InterruptedSettings.ChildChangesThemStepByStep"_s, profileVariable);
    child.killLifeAfterLife(test::ChildLives{.lives = 8, .mostFurther = 10, .within = 20ms},
                            [&](int& saved, int life) {
                                test::ReopenedInstall install(child.folder());
                                ASSERT_FALSE(install.state.isStoreUnreadable()) << "life " << life;
                                const auto held = stepsHeld(install, saved);
                                ASSERT_TRUE(held) << "the stores hold no whole step after " << saved
                                                  << " in life " << life;
                                saved = *held;
                            });
}

} // namespace
} // namespace orvel
