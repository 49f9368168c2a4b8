#include "providers/projects/project_row_encoder.h"

#include "models/key_terms/key_term_audio_path.h"
#include "support/records/builders.h"
#include "utils/json.h"

namespace orvel {
namespace {

using test::makeProject;

const QString support = u"/support"_s;

/// A project with some of each part that is encoded on its own, and a recording in its glossary.
Project fullProject() {
    const Timestamp time = Timestamp::fromMilliseconds(1'700'000'000'000);
    Project project = makeProject(u"p"_s);
    project.translationBrief = TranslationBrief{.targetAudience = u"Farmers"_s};
    project.briefVersions = {{.versionNumber = 1,
                              .createdAt = time,
                              .reason = u"First"_s,
                              .brief = *project.translationBrief}};
    project.briefTranslations.insert(u"fr"_s, {.sourceFingerprint = u"abc"_s});
    project.helperThreads.insert(u"study:1"_s, {.conversationId = u"c1"_s});
    project.passageExplanations.insert(u"1|en"_s, {.briefFingerprint = u"abc"_s});
    project.complianceReports.insert(u"t|en"_s, {.report = {.overallNote = u"Fine"_s}});
    project.complianceReports.insert(u"u|en"_s, {.report = {.overallNote = u"Close"_s}});
    project.keyTerms.insert(u"k"_s,
                            {.id = u"k"_s,
                             .term = {.label = u"Grace"_s},
                             .translation = {.audioPath = support + u"/project_key_terms/k.m4a"_s},
                             .updatedAt = time});
    return project;
}

Project decoded(const QByteArray& text) {
    return projectWithResolvedKeyTermAudio(Project::fromJson(parseJson(text)), support);
}

TEST(ProjectRowEncoder, GivesTheWholeRecordThroughEachChangeOfItsParts) {
    using Edit = std::function<void(Project&)>;
    const std::pair<const char*, Edit> edits[] = {
        {"nothing", [](Project&) {}},
        {"the name", [](Project& p) { p.name = u"Renamed"_s; }},
        {"a report",
         [](Project& p) { p.complianceReports.find(u"t|en"_s)->report.overallNote = u"Redone"_s; }},
        {"a new thread",
         [](Project& p) { p.helperThreads.insert(u"study:2"_s, {.conversationId = u"c2"_s}); }},
        {"a term", [](Project& p) { p.keyTerms[u"k"_s].term.label = u"Mercy"_s; }},
        {"the versions",
         [](Project& p) {
             p.briefVersions.append(
                 {.versionNumber = 2, .createdAt = p.createdAt, .brief = *p.translationBrief});
         }},
        {"no explanations", [](Project& p) { p.passageExplanations = {}; }},
        {"every part at once", [](Project& p) { p = makeProject(u"p"_s); }},
        {"all of them back", [](Project& p) { p = fullProject(); }},
    };
    ProjectRowEncoder encoder(support);
    Project project = fullProject();
    for (const auto& [what, edit] : edits) {
        edit(project);
        const QByteArray text = encoder.encode(project);
        EXPECT_EQ(decoded(text), project) << "after changing " << what;
        EXPECT_EQ(decoded(text).complianceReports.keys(), project.complianceReports.keys()) << what;
        EXPECT_TRUE(text.contains("project_key_terms/k.m4a") && !text.contains(support.toUtf8()) ||
                    project.keyTerms.isEmpty())
            << "the recording is stored relative to the support folder";
    }
}

TEST(ProjectRowEncoder, UsesTheTextsMadeOnAWorkerUntilAPartChanges) {
    const Project before = fullProject();
    Project after = before;
    after.complianceReports.remove(u"t|en"_s);

    ProjectRowEncoder prepared(support);
    prepared.adopt(before.id, ProjectRowEncoder::largeTextsOf(before, support));
    EXPECT_EQ(prepared.encode(before), ProjectRowEncoder(support).encode(before));
    EXPECT_EQ(decoded(prepared.encode(after)), after);
}

} // namespace
} // namespace orvel
