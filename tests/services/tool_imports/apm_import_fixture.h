#pragma once

#include "models/takes/translation_recording.h"
#include "services/tool_imports/apm_import_service.h"
#include "support/state/test_install.h"
#include "support/tool_exports/tool_export_fixtures.h"

#include <gtest/gtest.h>

namespace orvel::test {

/// An install whose active project "p1" receives the APM exports that a test writes.
class ApmImportFixture : public ::testing::Test {
public:
    /// The local identity's.
    static const QString fingerprint;

protected:
    void SetUp() override;

    /// Luke 1:1-4 with versions 1 and 2, and a passage without reference or audio of its own.
    [[nodiscard]] static ApmExportFixture twoPassages();
    /// `twoPassages` with the comment "Good" on the recording `mediaId`.
    [[nodiscard]] static ApmExportFixture commentedOn(const char* mediaId);
    /// A take of `projectId` elsewhere that holds the recording of version 2 of `twoPassages`,
    /// written to `path`, as an earlier import of it left it.
    [[nodiscard]] static TranslationRecording
    holderOfVersionTwo(const QString& path, const QString& id, const QString& projectId);

    [[nodiscard]] QString writeExport(const ApmExportFixture& fixture);
    [[nodiscard]] ApmImportResult import(const QString& path, ApmImportOptions options = {});

    /// The id of the project's passage at `place` in its list.
    [[nodiscard]] QString passageAt(int place);
    /// The first take of the project's passage at `place` in its list.
    [[nodiscard]] QString firstTakeOf(int place);

    TestInstall install;

private:
    int _exports = 0;
};

} // namespace orvel::test
