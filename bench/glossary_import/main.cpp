// What each term of a large glossary file costs in memory, at the peak of its import into a
// project: the file's terms read, matched against the project's glossary and stored, and the
// glossary then read as the key terms screen reads it. A file within every bound that its reading
// sets (64 MB and four million values) may hold a million terms.
//
//   bench_glossary_import                 compares the peaks of imports of two sizes
//   bench_glossary_import --peak TERMS    one import of so many terms, printing the peak resident
//                                         memory in KiB (run by the above)

#include "bench/harness/benchmark.h"
#include "providers/key_terms/key_term_store.h"
#include "providers/projects/project_store.h"
#include "services/key_terms/glossary_archive.h"
#include "support/records/builders.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "utils/uuid.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace orvel::bench {
namespace {

constexpr qint64 fewerTerms = 40'000;
constexpr qint64 moreTerms = 400'000;
/// What a term of the file may cost at the peak of its import, in bytes. It costs about 3.7 KB:
/// the matched terms, about 1 KB, stay until the import ends; the glossary then holds each term in
/// the project and again beside the text that it is stored as, which is kept so that a save
/// encodes only the terms that changed, about 2.1 KB in all.
constexpr double mostBytesPerTerm = 4096;

const QString projectId = u"glossary-project"_s;

/// A glossary's folder as it is installed: each term a word and an id, as short as the file's
/// bounds let a million of them be.
void writeGlossary(const QString& folder, qint64 termCount) {
    QDir().mkpath(folder);
    QFile manifest(folder + u"/manifest.json"_s);
    if (!manifest.open(QIODevice::WriteOnly) ||
        manifest.write(
            glossaryManifestForProject(newUuid(), u"eng"_s, u"Large"_s).toJson().dump().c_str()) <
            0) {
        throw std::runtime_error("the manifest could not be written");
    }
    QByteArray terms = "[";
    for (qint64 index = 0; index < termCount; ++index) {
        terms += (index == 0 ? "" : ",") +
                 u"{\"termId\":\"t%1\",\"term\":{\"label\":\"w%1\"}}"_s.arg(index).toUtf8();
    }
    terms += ']';
    QFile file(folder + u"/terms.json"_s);
    if (!file.open(QIODevice::WriteOnly) || file.write(terms) != terms.size()) {
        throw std::runtime_error("the terms could not be written");
    }
}

void importOnce(qint64 termCount) {
    test::TestInstall install;
    install->projects().createProject(test::makeProject(projectId));
    install.settle();
    const QString folder = install.supportPath(u"glossary"_s);
    writeGlossary(folder, termCount);
    resetPeakResident();

    const GlossaryImportPlan plan = planGlossaryImportFromBundle(
        folder, {}, [] { return newUuid(); }, install.clock().nowUtc());
    if (plan.added() != termCount) {
        throw std::runtime_error("terms were lost");
    }
    if (!test::await(install->keyTerms().saveProjectKeyTermsApart(
            plan.termsToAdd + plan.termsToUpdate, projectId, {.replaceHandPassages = true})) ||
        !test::await(install->flush())) {
        throw std::runtime_error("the terms were not stored");
    }
    if (install->keyTerms().activeProjectKeyTerms().size() != termCount) {
        throw std::runtime_error("the stored glossary lacks terms");
    }
    printPeakResident();
}

void run(Report& report) {
    if (const std::optional<qint64> terms = peakRunBytes()) {
        importOnce(*terms);
        return;
    }
    const QString self = QCoreApplication::applicationFilePath();
    const auto peakOf = [&self](qint64 terms) {
        return leastPeakOfChild(self, {u"--peak"_s, QString::number(terms)});
    };
    const auto fewer = peakOf(fewerTerms);
    const auto more = fewer ? peakOf(moreTerms) : std::nullopt;
    const QString name = u"memory of a term at the peak of a large glossary's import"_s;
    if (!fewer || !more) {
        report.missed(name, u"a run failed"_s);
        return;
    }
    report({.name = name,
            .measured = double(*more - *fewer) * 1024 / double(moreTerms - fewerTerms),
            .baseline = mostBytesPerTerm,
            .unit = u"B"_s});
}

} // namespace
} // namespace orvel::bench

int main(int argc, char** argv) {
    return orvel::bench::runBenchmark(argc, argv, {}, orvel::bench::run);
}
