// What placing every passage of a whole Bible on its stages costs beside measuring their coverage,
// as the coverage view does when the stage lens is first chosen, on two processors.

#include "bench/harness/benchmark.h"
#include "models/coverage/coverage_books.h"
#include "utils/literals.h"

namespace orvel::bench {
namespace {

constexpr int books = 66;
constexpr int passagesPerBook = 50;
constexpr int versesPerPassage = 20;
/// As many as a whole-Bible project holds.
constexpr int takeCount = 5000;
constexpr int rounds = 5;
/// Placing may take longer than measuring, but not by much: it meets the same takes.
constexpr double limitRatio = 2;

QString rangeOf(int book, int passage) {
    const int first = book * 1'000'000 + (passage + 1) * 1000 + 1;
    return u"%1-%2"_s.arg(first, 8, 10, QChar(u'0'))
        .arg(first + versesPerPassage - 1, 8, 10, QChar(u'0'));
}

QList<Pericope> wholeBible() {
    QList<Pericope> passages;
    for (int book = 1; book <= books; ++book) {
        for (int passage = 0; passage < passagesPerBook; ++passage) {
            passages.append({.id = u"p-%1-%2"_s.arg(book).arg(passage),
                             .book = u"Book %1"_s.arg(book),
                             .indexReference = rangeOf(book, passage)});
        }
    }
    return passages;
}

QList<TranslationRecording> takesOf(const QList<Pericope>& passages) {
    QList<TranslationRecording> takes;
    for (int index = 0; index < takeCount; ++index) {
        const Pericope& passage = passages[(index * 7) % passages.size()];
        takes.append({.id = u"rec_%1"_s.arg(index),
                      .projectId = u"project"_s,
                      .pericopeId = passage.id,
                      .indexReference = passage.indexReference,
                      .status = static_cast<RecordingStatus>(index % 3),
                      .stage = 1 + index % 6});
    }
    return takes;
}

Milliseconds measure(const QList<Pericope>& passages, const QList<TranslationRecording>& takes,
                     Placements placements) {
    const QHash<QString, ProjectStageList> lists{
        {u"project"_s, {.mode = StageListMode::numbered, .count = 6}}};
    return median(rounds, [&] {
        return timeOf(
            [&] { std::ignore = CoverageMeter(takes, lists).books(passages, placements); });
    });
}

void run(Report& report) {
    const QList<Pericope> passages = wholeBible();
    const QList<TranslationRecording> takes = takesOf(passages);
    report({.name = u"coverage/stages-beside-statuses"_s,
            .measured = measure(passages, takes, Placements::included).count(),
            .baseline = measure(passages, takes, Placements::skipped).count(),
            .limit = limitRatio});
}

} // namespace
} // namespace orvel::bench

int main(int argc, char** argv) {
    return orvel::bench::runBenchmark(argc, argv, {.onALaptop = "coverage"}, orvel::bench::run);
}
