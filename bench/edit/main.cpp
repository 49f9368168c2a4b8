// Renaming a take, until that is durable, in a whole-Bible profile against one of 50 takes.

#include "bench/harness/benchmark.h"
#include "bench/profile/generated_profile.h"
#include "platform/preferences/preference_store.h"
#include "providers/orvel_app_state.h"
#include "providers/packaged_data/sensitive_asset_service.h"
#include "providers/takes/take_store.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace orvel::bench {
namespace {

constexpr int rounds = 101;

Milliseconds renameCost(ProfileSize size) {
    const QTemporaryDir root;
    const AppFolders folders = foldersIn(root.path());
    generateProfile(folders, size);

    PreferenceStore preferences(folders.preferencesPath());
    SensitiveAssetService assets;
    const SystemClock clock;
    OrvelAppState state(preferences, folders, assets, clock);
    QCoro::waitFor(state.initialLoadComplete());

    int round = 0;
    return median(rounds, [&] {
        ++round;
        const QString takeId = generatedTakeId(round * 37 % size.takes);
        return timeOf([&] {
            if (!state.takes().renameRecording(takeId, QString::number(round)) ||
                !QCoro::waitFor(state.flush())) {
                qFatal("The take was not renamed");
            }
        });
    });
}

} // namespace
} // namespace orvel::bench

int main(int argc, char** argv) {
    using namespace orvel::bench;
    const QCoreApplication application(argc, argv);
    const bool met = report({.name = QStringLiteral("edit"),
                             .measured = renameCost(wholeBible).count(),
                             .baseline = renameCost({.takes = 50}).count(),
                             .limit = 3});
    return met ? 0 : 1;
}
