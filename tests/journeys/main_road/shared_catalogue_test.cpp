#include "app/app_navigator.h"
#include "journeys/main_road/guide_download.h"
#include "screens/share/action_card.h"
#include "views/kit/overlays/snack_bar.h"

#include <QFileInfo>

namespace orvel::test {
namespace {

/// The Get Content page installs through a catalogue of its own; the Share tab reads the one that
/// the application keeps.
class SharedCatalogue : public GuideDownload {
protected:
    /// Installs the guide's text from the Get Content page, and leaves the page.
    void installGuideText() {
        GetContentScreen& page = openGetContent();
        tapText(page);
        ASSERT_TRUE(waitUntil([&] {
            const auto text = textOf(page);
            return text && text->state == AffordanceState::done;
        }));
        app->goBack();
        ASSERT_TRUE(app->waitForGone(u"content-search"_s));
    }
};

TEST_F(SharedCatalogue, TheShareTabExportsWhatThePageInstalledAfterTheTabFirstLooked) {
    app.navigator().showTab(tabIndex::share);
    ASSERT_TRUE(app->waitFor(u"share-resources-export"_s));
    app->click(u"share-resources-export"_s);
    ASSERT_TRUE(waitUntil([&] { return app.snackBarText() == app.l10n().noResourcesToExport(); }));
    app.context().ui.snackBars.clear();

    ASSERT_NO_FATAL_FAILURE(installGuideText());

    app.navigator().showTab(tabIndex::share);
    const QString saved = app.profile.outsidePath(u"resources.orvel"_s);
    app.fileDialogs.saveTargets.append(saved);
    app->click(u"share-resources-export"_s);
    ASSERT_TRUE(app->waitFor(app.l10n().exportDestinationSaveButton()))
        << app.snackBarText().toStdString();
    app->click(app.l10n().exportDestinationSaveButton());
    EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(saved); }));
}

// The catalogue is read afresh before the pack is made: a second press meanwhile makes no second
// pack.
TEST_F(SharedCatalogue, APressedTwiceResourceExportMakesOnePack) {
    ASSERT_NO_FATAL_FAILURE(installGuideText());

    app.navigator().showTab(tabIndex::share);
    QWidget& card = app->find(u"share-resources-export"_s);
    app->click(card);
    app->click(card);
    ASSERT_TRUE(app->waitFor(app.l10n().exportDestinationSaveButton()));
    app->goBack();
    ASSERT_TRUE(app->waitForGone(app.l10n().exportDestinationSaveButton()));
    EXPECT_FALSE(app->shows(app.l10n().exportDestinationSaveButton()));
    EXPECT_TRUE(waitUntil([&] { return static_cast<ActionCard&>(card).isAvailable(); }));
}

} // namespace
} // namespace orvel::test
