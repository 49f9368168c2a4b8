// Renaming a take, until that is durable, in a whole-Bible profile against one of 50 takes.

#include "bench/harness/benchmark.h"
#include "bench/profile/generated_profile.h"
#include "platform/preferences/preference_store.h"
#include "providers/orvel_app_state.h"
#include "providers/packaged_data/sensitive_asset_service.h"
#include "providers/takes/take_store.h"

#include <QTemporaryDir>

namespace orvel::bench {
namespace {

constexpr int rounds = 101;

/// The application's state on a generated profile.
class Install {
public:
    explicit Install(ProfileSize size) : _size(size) {
        generateProfile(_folders, size);
        _state.emplace(_preferences, _folders, _assets, _clock);
        QCoro::waitFor(_state->initialLoadComplete());
        if (_state->takes().recordingsForProjectId({}).size() != size.takes) {
            qFatal("The generated takes did not all load");
        }
    }

    [[nodiscard]] Milliseconds renameCost(int round) {
        const QString takeId = generatedTakeId(round * 37 % _size.takes);
        return timeOf([&] {
            if (!_state->takes().renameRecording(takeId, QString::number(round)) ||
                !QCoro::waitFor(_state->flush())) {
                qFatal("The take was not renamed");
            }
        });
    }

private:
    ProfileSize _size;
    QTemporaryDir _root;
    AppFolders _folders = foldersIn(_root.path());
    PreferenceStore _preferences{_folders.preferencesPath()};
    SensitiveAssetService _assets;
    SystemClock _clock;
    std::optional<OrvelAppState> _state;
};

void run(Report& report) {
    Install whole(wholeBible);
    Install small({.takes = 50});

    // In turns, because the time that the disk takes to sync drifts by more than the limit.
    std::vector<double> wholeCosts;
    std::vector<double> smallCosts;
    for (int round = 1; round <= rounds; ++round) {
        wholeCosts.push_back(whole.renameCost(round).count());
        smallCosts.push_back(small.renameCost(round).count());
    }
    report({.name = QStringLiteral("edit"),
            .measured = median(wholeCosts),
            .baseline = median(smallCosts),
            .limit = 3});
}

} // namespace
} // namespace orvel::bench

int main(int argc, char** argv) {
    return orvel::bench::runBenchmark(argc, argv, {}, orvel::bench::run);
}
