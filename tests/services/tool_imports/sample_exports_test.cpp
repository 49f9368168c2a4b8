#include "models/tool_imports/avtt_names.h"
#include "platform/audio/ffmpeg.h"
#include "providers/identities/identity_store.h"
#include "providers/passages/custom_passage_service.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "services/tool_imports/apm_import_service.h"
#include "services/tool_imports/avtt_export_archive.h"
#include "services/tool_imports/avtt_import_service.h"
#include "services/tool_imports/btt_export_archive.h"
#include "services/tool_imports/btt_import_service.h"
#include "support/records/builders.h"
#include "support/state/test_install.h"
#include "support/tool_exports/sample_exports.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

/// The exports that the writer program makes, each through its own import.
class SampleExports : public ::testing::Test {
protected:
    void SetUp() override {
        install->identities().setLocalFingerprint(u"Local-Local-Local"_s);
        install->projects().createProject(test::makeProject(u"p1"_s));
        install->projects().setActiveProject(u"p1"_s);
    }

    QString sample(const QString& name) { return folder.filePath(name); }

    test::TestInstall install;
    QDir folder{install.outsidePath(u"samples"_s)};
};

TEST_F(SampleExports, ApmBringsBothPassagesAndNamesTheProject) {
    test::writeSampleApmExport(folder);
    const QString path = sample(u"apm_two_passages.ptf"_s);
    EXPECT_EQ(apmRecordingCount(path), 2);
    EXPECT_EQ(apmSuggestedProjectName(path), u"Luke — Hausa"_s);
    const ApmScan scan =
        scanApmTakes(path, u"Local-Local-Local"_s, install.folders().orvelTempDirectory());
    EXPECT_TRUE(scan.hasComments);
    EXPECT_EQ(scan.sourceIds.size(), 2);

    ApmImportService service(install.state(), install.preferences(), install.folders(),
                             Ffmpeg::locate());
    const ApmImportResult result =
        test::await(service.importPtf(path, {.knownChecksums = scan.checksums}));
    EXPECT_EQ(result, (ApmImportResult{.takesImported = 2, .passagesTouched = 2}));
    const ApmImportResult all = test::await(service.importPtf(path, {.importAllTakes = true}));
    EXPECT_EQ(all, (ApmImportResult{.takesImported = 1, .takesSkipped = 2, .passagesTouched = 1}));
}

TEST_F(SampleExports, AvttFindsPassagesByLocalisedNamesAndTimecodes) {
    test::writeSampleAvttExport(folder);
    const QString path = sample(u"AVTT-My-Project_2024_05_01T10_20_30Z.zip"_s);
    EXPECT_EQ(avttRecordingCount(path), 3);
    AvttImportService service(install.state(), install.preferences(), install.folders(),
                              Ffmpeg::locate());
    const AvttImportResult result = test::await(service.importZip(path));
    EXPECT_EQ(result,
              (AvttImportResult{.takesImported = 3, .takesWithMarkers = 1, .passagesTouched = 3}));
    CustomPassageService passages(install.preferences());
    passages.load(u"p1"_s);
    QStringList references;
    for (const CustomPassage& passage : passages.passages()) {
        references.append(passage.indexReference);
    }
    EXPECT_EQ(references, (QStringList{u"42001001-42001004"_s,
                                       u"42002001-42002003;42002005-42002005"_s, u""_s}));
    // The line for verse 5 lies outside the passage and makes no marker.
    const TakeList luke = install->takes().recordingsFor(passages.passages()[0].id);
    ASSERT_EQ(luke.size(), 1);
    EXPECT_EQ(luke[0].verseMarkers.size(), 3);
}

TEST_F(SampleExports, BttTakesTheSelectionAndFallsBackToTheArtistMarkers) {
    test::writeSampleBttExport(folder);
    const QString path = sample(u"btt_mark.zip"_s);
    EXPECT_TRUE(isBttContainer(sample(u"mark.tr"_s)));
    EXPECT_FALSE(isBttContainer(path));
    EXPECT_EQ(bttSuggestedProjectName(path), u"Mark — Kiswahili"_s);
    BttImportService service(install.state(), install.preferences(), install.folders(),
                             Ffmpeg::locate());
    const BttImportResult result = test::await(service.importZip(path));
    EXPECT_EQ(result,
              (BttImportResult{.takesImported = 2, .takesWithMarkers = 2, .passagesTouched = 2}));
    CustomPassageService passages(install.preferences());
    passages.load(u"p1"_s);
    ASSERT_EQ(passages.passages().size(), 2);
    const TakeList later = install->takes().recordingsFor(passages.passages()[1].id);
    ASSERT_EQ(later.size(), 1);
    ASSERT_EQ(later[0].verseMarkers.size(), 2);
    EXPECT_EQ(later[0].verseMarkers[1].positionMs, 1500);
}

} // namespace
} // namespace orvel
