// What an import's journal costs for each passage that the import makes, when it makes 4,000,
// against when it makes 400: noting one must cost what that one adds, not what all before it do.
// The passages come a batch at a time, each batch saved before the next, as an import makes them.

#include "bench/harness/benchmark.h"
#include "platform/preferences/preference_store.h"
#include "services/import_journal/import_journal_run.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/literals.h"

namespace orvel {
namespace {

constexpr int fewPassages = 400;
constexpr int manyPassages = 4'000;
constexpr int passagesInABatch = 32;
constexpr int rounds = 3;
/// The saves may cost a little more in a larger profile, but nothing like the square.
constexpr double perPassageLimit = 1.5;

/// The time that noting `count` passages takes, the saves included.
bench::Milliseconds notePassages(int count) {
    test::TestInstall install;
    ImportJournalRun run(install.state(), install.preferences(), u"bench_import_journal/");
    test::await(run.begin());
    const auto save = [&install] {
        if (!test::await(install.preferences().flush())) {
            qFatal("The journal could not be saved");
        }
    };
    return bench::timeOf([&] {
        for (int index = 0; index < count; ++index) {
            run.notePassage(u"p1"_s, u"custom-%1"_s.arg(index));
            if ((index + 1) % passagesInABatch == 0) {
                save();
            }
        }
        save();
    });
}

void run(bench::Report& report) {
    const auto few = bench::median(rounds, [] { return notePassages(fewPassages); });
    const auto many = bench::median(rounds, [] { return notePassages(manyPassages); });
    report({.name = u"journal of 4,000 passages against 10 times 400"_s,
            .measured = many.count(),
            .baseline = few.count() * (manyPassages / fewPassages),
            .limit = perPassageLimit});
}

} // namespace
} // namespace orvel

int main(int argc, char** argv) {
    return orvel::bench::runBenchmark(argc, argv, {}, orvel::run);
}
