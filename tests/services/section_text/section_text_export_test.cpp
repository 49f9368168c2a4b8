#include "services/file_delivery/export_cleanup.h"
#include "services/section_text/section_text_transfer.h"
#include "services/section_text/section_texts.h"
#include "support/delivery/delivery_rig.h"
#include "support/platform/folder_snapshot.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/promise.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

/// A view whose question of where the file goes stays open until the test answers it.
struct HeldView final : DeliveryView {
    [[nodiscard]] bool isShown() const override { return true; }
    QCoro::Task<std::optional<ExportDestination>> pickDestination() override {
        asked = true;
        return answer.task();
    }
    void showNotice(DeliveryNotice) override {}
    void showMessage(const QString&) override {}

    Promise<std::optional<ExportDestination>> answer;
    bool asked = false;
};

QList<TranslationVerseMarker> markersWithText() {
    auto markers = test::makeMarkers(3);
    markers[0].backTranslation = u"God loved the world"_s;
    return markers;
}

class SectionTextExport : public testing::Test {
protected:
    /// The texts staged for delivery in the temporary folder, at any depth.
    [[nodiscard]] QStringList staged() const {
        return test::filesBelow(install.folders().orvelTempDirectory(), u"*.txt"_s);
    }

    test::TestInstall install;
    test::DeliveryRig rig{install.folders()};
    TranslationRecording take = test::makeTake();
    SectionTexts texts{markersWithText(), SectionTextKind::backTranslation};
    SectionTextTransfer transfer{{rig.dialogs, rig.delivery, install.folders(), install.clock()},
                                 install->projects(),
                                 take,
                                 texts};
    std::shared_ptr<HeldView> view = std::make_shared<HeldView>();
};

TEST_F(SectionTextExport, LeavesNoStagedCopyOnceDelivered) {
    const QString target = install.outsidePath(u"texts.txt"_s);
    rig.dialogs.saveTargets = {target};
    view->answer.resolve(ExportDestination::saveToDevice);
    EXPECT_EQ(test::await(transfer.exportText(VerseTextFormat::plainText, u"Back"_s, view)),
              TextExportOutcome::exported);
    EXPECT_TRUE(readFile(target).contains("God loved the world"));
    EXPECT_EQ(staged(), QStringList());
}

// As when the window closed or the application was killed while the question was open.
TEST_F(SectionTextExport, AnExportLeftUndeliveredIsGoneAfterTheNextStart) {
    auto exporting = transfer.exportText(VerseTextFormat::plainText, u"Back"_s, view);
    // Staged and waiting on the question of where it goes.
    ASSERT_TRUE(test::waitUntil([&] { return view->asked; }));
    ASSERT_EQ(staged().size(), 1);
    // The next start comes after the file was written.
    const test::ManualClock nextStart(SystemClock().now() + 1min);
    test::await(sweepAbandonedExportStagingAtStartup(install.folders(), nextStart.now()));
    EXPECT_EQ(staged(), QStringList());
    view->answer.resolve(std::nullopt);
    EXPECT_EQ(test::await(std::move(exporting)), TextExportOutcome::cancelled);
}

} // namespace
} // namespace orvel
