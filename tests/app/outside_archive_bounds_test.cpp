/*
 * Gives one archive with 70,000 entries to the readers of files from outside and checks that each
 * turns it away within 100 ms. They refuse in different ways: imports throw `ArchiveBoundsError`,
 * counts give 0, the text types are empty, the glossary gives nothing and the route leaves the
 * path as it is. The table turns each way into a function that returns true for a refusal, so that
 * one loop can time them all.
 */
#include "app/incoming_route.h"
#include "services/key_terms/glossary_archive.h"
#include "services/text_import/usfm_text_import_service.h"
#include "services/tool_imports/apm_export_archive.h"
#include "services/tool_imports/apm_import_service.h"
#include "services/tool_imports/avtt_export_archive.h"
#include "services/tool_imports/btt_export_archive.h"
#include "services/tool_imports/tool_import_service.h"
#include "support/platform/temp_profile.h"
#include "support/tool_exports/tool_export_fixtures.h"
#include "utils/files.h"
#include "utils/zip/zip_error.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <functional>

namespace orvel {
namespace {

// A normal return is no refusal, and any other exception passes through and fails the test, so
// another error is not mistaken for exceeded bounds.
bool refusesAsOutOfBounds(const std::function<void()>& read) {
    try {
        read();
        return false;
    } catch (const ArchiveBoundsError&) {
        return true;
    }
}

// The records of tens of thousands of entries take the library a long while and much memory to
// read, so each reader refuses them from the count at the archive's end. The archive holds what
// each reader looks for first, so that only the count refuses it.
TEST(OutsideArchives, AreRefusedFromTheirEntryCountBeforeTheirRecordsAreRead) {
    const test::TempProfile profile;
    const QString path = profile.outsidePath(u"many.zip"_s);
    ensureFolder(QFileInfo(path).path());
    test::writeArchiveOfManyEntries(path,
                                    {{u"manifest.json"_s, "{}"},
                                     {u"terms.json"_s, "[]"},
                                     {u"transcription/MRK.usfm"_s, "\\id MRK\n\\c 1\n\\v 1 A\n"}},
                                    70'000);
    // The bounds are captured by value because they are gone once `open` returns. The callback
    // reads nothing, so only the opening itself can refuse.
    const auto open = [&path](ArchiveBounds bounds) {
        return [&path, bounds] {
            (void)openToolExport(path, bounds, [](const ZipReader&) { return 0; });
        };
    };
    const std::pair<const char*, std::function<bool()>> readers[] = {
        {"the incoming route",
         [&] {
             // With its `manifest.json` an accepted archive would be copied as `.orvel`; the
             // unchanged path shows that its entries did not count.
             return planIncomingImportRoute(path, profile.folders(),
                                            Timestamp::fromMicroseconds(42))
                        .routePath == path;
         }},
        {"an APM export's count", [&] { return apmRecordingCount(path) == 0; }},
        {"an AVTT export's count", [&] { return avttRecordingCount(path) == 0; }},
        {"a BTT export's count", [&] { return bttRecordingCount(path) == 0; }},
        {"an APM import", [&] { return refusesAsOutOfBounds(open(apmExportBounds)); }},
        {"an AVTT import", [&] { return refusesAsOutOfBounds(open(avttExportBounds)); }},
        {"a BTT import", [&] { return refusesAsOutOfBounds(open(bttExportBounds)); }},
        {"a text export's types",
         [&] { return UsfmTextImportService::textTypesIn(path).isEmpty(); }},
        {"a text export's import",
         [&] {
             return refusesAsOutOfBounds(
                 [&] { (void)UsfmTextImportService::readTextExport(path); });
         }},
        {"a glossary", [&] { return !decodeGlossaryArchiveFile(path); }},
    };
    for (const auto& [reader, refuses] : readers) {
        QElapsedTimer timer;
        timer.start();
        EXPECT_TRUE(refuses()) << reader;
        EXPECT_LT(timer.elapsed(), 100) << reader;
    }
}

} // namespace
} // namespace orvel
