#include "models/assist/translation_brief.h"
#include "services/assist/brief_files.h"
#include "services/file_delivery/export_cleanup.h"
#include "support/manual_clock.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

// As when the window closed or the application was killed while the save dialog waited.
TEST(BriefFiles, AnExportLeftUndeliveredIsGoneAfterTheNextStart) {
    test::TempProfile profile;
    test::ManualClock clock(SystemClock().now());
    TranslationBrief brief;
    brief.targetAudience = u"Young readers"_s;
    const QString path =
        test::await(writeBriefFile(brief, u"Kano"_s, clock.now(), profile.folders()));
    ASSERT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(*test::await(readBriefFile(path)), brief);

    // The next start comes after the file was written.
    clock.set(SystemClock().now() + 1min);
    test::await(sweepAbandonedExportStagingAtStartup(profile.folders(), clock));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(QDir(profile.folders().orvelTempDirectory()).isEmpty());
}

} // namespace
} // namespace orvel
