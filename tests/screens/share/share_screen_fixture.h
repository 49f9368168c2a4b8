#pragma once

#include "app/app_navigator.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "services/security/identity_service.h"
#include "support/content/fixture_content.h"
#include "support/refine/refine_stage.h"
#include "support/waiting.h"
#include "views/kit/overlays/snack_bar.h"

#include <QDir>
#include <QFileInfo>
#include <gmock/gmock.h>

namespace orvel::test {

/// An install with an identity and two takes of one passage, on the Share tab.
class ShareScreenTest : public testing::Test {
protected:
    ShareScreenTest() {
        std::ignore = await(app.context().identity.createIdentity(u"Amina"_s, u"en"_s));
        const TranslationRecording take = makeTakeWithVerses();
        app.addTake(take);
        app.addTake(makeTakeWithVerses(u"rec_2"_s));
        app.state().selection().selectPericope(makePericope(take.pericopeId, take.indexReference));
        app.navigator().showTab(tabIndex::share);
        std::ignore = app->waitFor(u"share-identity-card"_s);
    }

    /// Exports the passage's takes for review, and returns the file once the export has ended:
    /// the file is there before that, and Import takes no tap till then.
    QString exportForReview(int recordings) {
        app->click(u"share-export"_s);
        std::ignore = app->waitFor(u"share-export-options"_s);
        EXPECT_FALSE(app->find(u"share-export-button"_s).isEnabled()) << "no purpose chosen yet";
        app->click(u"share-bundle-type-0"_s);
        const QString saved = app.profile.outsidePath(u"review.orvel"_s);
        app.fileDialogs.saveTargets.append(saved);
        app->click(app.l10n().exportNRecordings(recordings));
        app->click(app.l10n().exportDestinationSaveButton());
        EXPECT_TRUE(waitUntil(
            [&] { return app.snackBarText().startsWith(app.l10n().bundleExported(recordings)); }));
        app.context().ui.snackBars.clear();
        return saved;
    }

    /// Imports a copy of the fixture bundle `id` that lies outside the application as `name`.
    void importCopyOf(const QString& id, const QString& name) {
        const QString bundle = app.profile.outsidePath(name);
        QDir().mkpath(QFileInfo(bundle).path());
        ASSERT_TRUE(QFile::copy(fixtureBundle(id), bundle));
        app.fileDialogs.filesToPick.append({bundle});
        app->click(u"share-import"_s);
    }

    TestApp app;
};

} // namespace orvel::test
