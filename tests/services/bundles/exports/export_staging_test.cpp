/*
 * Writes text and recordings exports into a temporary profile, delivers none of them, and runs the
 * startup sweep as the next launch would. The helpers build the smallest request that yields a
 * file and return its path. The test then expects both the file and whatever staging held it to be
 * gone.
 */
#include "services/bundles/exports/project_text_export_service.h"
#include "services/bundles/exports/recordings_zip_export_service.h"
#include "services/file_delivery/export_cleanup.h"
#include "support/manual_clock.h"
#include "support/platform/temp_profile.h"
#include "support/records/builders.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

namespace orvel {
namespace {

using namespace std::chrono_literals;

/// A passage of Mark with one take whose verse has both kinds of text, in the format given.
std::shared_ptr<const ProjectTextExportRequest> textRequest(ProjectTextExportFormat format,
                                                            ProjectTextFilesMode filesMode) {
    ProjectTextExportRequest request;
    request.project = test::makeProject(u"kano"_s);
    request.project.projectType = ProjectType::ancient;
    request.textTypes = {u"back_translation"_s, u"transcription"_s};
    request.typeLabels = {{u"back_translation"_s, u"Back Translation"_s},
                          {u"transcription"_s, u"Transcription"_s}};
    request.format = format;
    request.filesMode = filesMode;
    const Pericope passage = test::makePericope(u"mark-1"_s, u"41001001-41001008"_s);
    request.pericopes = {passage};
    request.selectedPassageIds = {passage.id};
    // The take carries the project's id, since a take without one is left out unless the request
    // is a coordinator's.
    auto take = test::makeTake(u"t1"_s, passage.id, request.project.id);
    take.indexReference = passage.indexReference;
    take.verseMarkers = {
        {.verseStart = 1, .backTranslation = u"said"_s, .transcription = u"spoken"_s}};
    request.recordings = {take};
    return std::make_shared<const ProjectTextExportRequest>(std::move(request));
}

QString writeText(test::TempProfile& profile, ProjectTextExportFormat format,
                  ProjectTextFilesMode filesMode) {
    // The service lives for this call alone. Awaiting the write before it goes lets the file be
    // finished, and the file must outlast the service for the sweep to have something to remove.
    ProjectTextExportService service(profile.folders());
    return test::await(service.write(textRequest(format, filesMode))).path;
}

QString writeRecordings(test::TempProfile& profile, const Clock& clock) {
    RecordingsZipExportService service(profile.preferences(), profile.folders(), clock);
    auto take = test::makeTake(u"t1"_s);
    // The audio has to exist on disk: takes without a file are skipped, and an export left with
    // none throws.
    take.filePath = test::makeFile(profile.supportPath(u"t1.m4a"_s), "audio");
    return test::await(service.exportRecordingsZip(
                           {}, test::makeProject(),
                           [](int number) { return QString::number(number); }, {take}, u"en"_s))
        .zipPath;
}

// What an export made and then never delivered leaves, as when the window closed or the
// application was killed while the save dialog waited.
TEST(ExportStaging, AnExportLeftUndeliveredIsGoneAfterTheNextStart) {
    using Export = std::function<QString(test::TempProfile&, const Clock&)>;
    // All kinds share one signature so that the loop can run them alike; the text exports have no
    // use for the clock.
    const std::pair<const char*, Export> kinds[] = {
        {"text file",
         [](test::TempProfile& profile, const Clock&) {
             return writeText(profile, ProjectTextExportFormat::plainText,
                              ProjectTextFilesMode::oneFile);
         }},
        {"text archive",
         [](test::TempProfile& profile, const Clock&) {
             return writeText(profile, ProjectTextExportFormat::usfm,
                              ProjectTextFilesMode::onePerBook);
         }},
        {"recordings archive", writeRecordings},
    };
    for (const auto& [kind, exportFile] : kinds) {
        // A new profile for each kind, so that the check for an empty directory concerns that kind
        // alone.
        test::TempProfile profile;
        test::ManualClock clock(SystemClock().now());
        const QString path = exportFile(profile, clock);
        // Without this, an export that wrote nothing would pass the checks below.
        ASSERT_TRUE(QFileInfo(path).isFile()) << kind;
        // The next start comes after the file was written.
        clock.set(SystemClock().now() + 1min);
        test::await(sweepAbandonedExportStagingAtStartup(profile.folders(), clock.now()));
        EXPECT_FALSE(QFileInfo::exists(path)) << kind;
        // Staging folders must go too, not just the files in them.
        EXPECT_TRUE(QDir(profile.folders().orvelTempDirectory()).isEmpty()) << kind;
    }
}

} // namespace
} // namespace orvel
