// The longest pause of the window's thread while a received project's whole state goes in, on two
// processors: a glossary of 5,000 key terms against one of 500; and while a sync merges 5,000 newer
// key terms into a project here that has as many, against a frame. And the time it takes to point
// the recordings of a glossary of 10,000 terms at the files that arrived, against one of 1,000,
// which must grow with the terms.

#include "bench/harness/benchmark.h"
#include "providers/projects/project_store.h"
#include "services/bundles/apply/bundle_import_apply_service.h"
#include "services/bundles/apply/incoming_work.h"
#include "support/records/builders.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/literals.h"

namespace orvel::bench {
namespace {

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

/// A sync that brings a newer rendering of each of the `count` terms of the project here.
Milliseconds mergePause(int count) {
    test::TestInstall install;
    install->projects().createProject(test::makeProjectWithKeyTerms(u"p1"_s, count));
    BundleManifest manifest{.bundleType = BundleType::sync,
                            .id = u"bundle-1"_s,
                            .project = {.id = u"p1"_s, .name = u"Mark"_s},
                            .projectKeyTerms = Json::object()};
    const Timestamp later =
        Timestamp::fromMicroseconds(test::recordTime().microsecondsSinceEpoch() + 1);
    for (ProjectKeyTerm term : test::makeProjectWithKeyTerms(u"p1"_s, count).keyTerms.values()) {
        term.translation.text = u"kindness"_s;
        term.updatedAt = later;
        (*manifest.projectKeyTerms)[term.id.toStdString()] = term.toJson();
    }
    BundleImportApplyService service{install.state(), install.preferences(), Ffmpeg::locate()};
    BundleImportResult result{
        .manifest = std::move(manifest), .signatureValid = true, .decrypted = true};
    const Milliseconds pause = longestPause(settleMs, [&] {
        std::ignore = test::await(service.applyImportResult(std::move(result), {}));
    });
    const KeyTermMap& merged = install->projects().findProject(u"p1"_s)->keyTerms;
    if (merged.size() != count || merged.value(u"term-0"_s).translation.text != u"kindness"_s) {
        throw std::runtime_error("The merge lost key terms");
    }
    return pause;
}

/// A glossary of `count` terms, each with a recording of its rendering and of a field kept for a
/// later version, and the manifest that names them.
struct RecordedGlossary {
    Project project{.id = u"p1"_s};
    BundleManifest manifest;
    OrderedMap<QString, QString> arrived;
};

RecordedGlossary recordedGlossary(int count) {
    RecordedGlossary glossary;
    for (int index = 0; index < count; ++index) {
        const QString id = u"term-%1"_s.arg(index);
        glossary.project.keyTerms.insert(
            id,
            {.id = id,
             .translation = {.audioPath = u"/sender/%1.m4a"_s.arg(id)},
             .retainedAudio = {{.field = u"gloss"_s, .path = u"/sender/%1-gloss.m4a"_s.arg(id)}}});
        for (const QString& field : {u"translation"_s, u"gloss"_s}) {
            const QString entry = BundleKeyTermAudio::entryNameFor(id, field);
            glossary.manifest.keyTermAudio.append(
                {.termId = id, .field = field, .filename = entry});
            glossary.arrived.insert(entry, u"/here/"_s + entry);
        }
    }
    return glossary;
}

/// Freeing what it made is no part of the rehoming.
Milliseconds rehoming(const RecordedGlossary& glossary) {
    RehomedKeyTerms rehomed;
    const Milliseconds took = timeOf([&] {
        rehomed = rehomeKeyTermAudio(glossary.project, glossary.manifest, glossary.arrived);
    });
    if (!rehomed.missing.isEmpty()) {
        throw std::runtime_error("The rehoming lost recordings");
    }
    return took;
}

void run(Report& report) {
    const RecordedGlossary large = recordedGlossary(10'000);
    const RecordedGlossary small = recordedGlossary(1'000);
    const auto [measured, baseline] =
        leastInTurns(5, [&] { return rehoming(large); }, [&] { return rehoming(small); });
    // Ten times the terms outgrow the processor's caches, so that even copying them takes some
    // thirteen times as long; a rehoming that looked through the manifest for each term would take
    // a hundred.
    report(u"bundle-apply/rehome-10000-terms"_s, measured, baseline, 30);
    for (const int count : {500, 5'000}) {
        report(againstAFrame(u"bundle-apply/restore-%1-terms"_s.arg(count), restorePause(count),
                             std::nullopt));
    }
    report(againstAFrame(u"bundle-apply/merge-5000-terms"_s, mergePause(5'000)));
}

} // namespace
} // namespace orvel::bench

int main(int argc, char** argv) {
    return orvel::bench::runBenchmark(argc, argv, {.onALaptop = "bundle_apply"}, orvel::bench::run);
}
