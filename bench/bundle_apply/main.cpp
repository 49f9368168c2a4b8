// The longest pause of the window's thread while a received project's whole state goes in, on two
// processors: a glossary of 5,000 key terms against one of 500.

#include "bench/harness/benchmark.h"
#include "providers/projects/project_store.h"
#include "services/bundles/apply/bundle_import_apply_service.h"
#include "support/records/builders.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/literals.h"

namespace orvel::bench {
namespace {

/// A frame at 60 Hz: what takes longer belongs on a worker.
constexpr double frameBudgetMs = 17;
/// Long enough for what the apply left to the window to run.
constexpr int settleMs = 100;

/// The full state of a project with `count` key terms.
BundleImportResult restoreOf(int count) {
    const Project state = test::makeProjectWithKeyTerms(u"p1"_s, count);
    return {.manifest = {.bundleType = BundleType::sync,
                         .id = u"bundle-1"_s,
                         .project = {.id = u"p1"_s, .name = u"Mark"_s},
                         .fullProjectState = state.toJson()},
            .signatureValid = true,
            .decrypted = true};
}

Milliseconds restorePause(int count) {
    test::TestInstall install;
    BundleImportApplyService service{install.state(), install.preferences(), Ffmpeg::locate()};
    BundleImportResult result = restoreOf(count);
    const Milliseconds pause = longestPause(settleMs, [&] {
        std::ignore = test::await(service.applyImportResult(std::move(result), {}));
    });
    if (install->projects().findProject(u"p1"_s)->keyTerms.size() != count) {
        throw std::runtime_error("The restore lost key terms");
    }
    return pause;
}

void run(Report& report) {
    for (const int count : {500, 5'000}) {
        report({.name = u"bundle-apply/restore-%1-terms"_s.arg(count),
                .measured = restorePause(count).count(),
                .baseline = frameBudgetMs,
                .limit = std::nullopt});
    }
}

} // namespace
} // namespace orvel::bench

int main(int argc, char** argv) {
    return orvel::bench::runBenchmark(argc, argv, {.onALaptop = "bundle_apply"}, orvel::bench::run);
}
