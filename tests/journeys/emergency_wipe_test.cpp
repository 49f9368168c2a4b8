/*
 * Holds the emergency ring on the information page and checks what the wipe removes, and when it
 * must not run. The wipe takes two steps: a hold of full length brings up the delete action, and
 * only a click on that starts it. On success the application ends, and a new start on the same
 * profile is like a first one. If the identity can't be deleted, the ring shows the failure and
 * the application stays open.
 */
#include "app/main_window.h"
#include "providers/identities/identity_store.h"
#include "providers/projects/project_store.h"
#include "screens/app_info/emergency_ring.h"
#include "services/file_delivery/file_delivery.h"
#include "support/app/test_app.h"
#include "support/records/builders.h"

#include "views/kit/overlays/snack_bar.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>

namespace orvel {
namespace {

class EmergencyWipe : public testing::Test {
protected:
    EmergencyWipe() { app->click(app.l10n().infoTooltip()); }

    EmergencyRing& ring() { return app->find<EmergencyRing>(); }

    // Releases only once the delete action shows, so it is the finished hold that brings it up,
    // not the release.
    void holdToTheEnd() {
        app->mouseDown(ring());
        ASSERT_TRUE(app->waitFor(app.l10n().deleteAction()));
        app->mouseUp();
    }

    test::TestApp app;
};

TEST_F(EmergencyWipe, DoesNothingUnlessHeldFullyAndConfirmed) {
    // Two seconds of the three.
    app->mouseDown(ring());
    // 0.67 of three seconds is just over two. While there is no progress the optional is empty,
    // which compares as less than any number, so the wait goes on.
    ASSERT_TRUE(test::waitUntil([&] { return ring().progress() > 0.67; }));
    app->mouseUp();
    EXPECT_EQ(ring().progress(), std::nullopt);
    // Waits as long as a full hold, so that a ring still counting after the release would be
    // caught.
    EXPECT_FALSE(test::waitUntil([&] { return app->shows(app.l10n().deleteAction()); },
                                 EmergencyRing::holdDuration));

    holdToTheEnd();
    app->click(app.l10n().cancelButton());
    EXPECT_EQ(ring().state(), EmergencyRing::State::idle);
    EXPECT_FALSE(app.hasEnded());
    EXPECT_TRUE(app.secrets.entries.contains(u"device_identity"_s));
}

TEST_F(EmergencyWipe, IsNotConfirmedByOneMoreClickOnTheRing) {
    const auto placeOf = [](const QWidget& widget) {
        return QRect(widget.mapToGlobal(QPoint()), widget.size());
    };
    // The ring that was pressed, kept to compare its place after each resize.
    const QWidget& held = ring();
    holdToTheEnd();
    for (const QSize size : {QSize(1100, 760), QSize(360, 560)}) {
        app->resize(size.width(), size.height());
        // Compared in global coordinates, as the two widgets may have different parents. A second
        // click where the ring was held must not land on the delete action.
        EXPECT_FALSE(placeOf(app->find(app.l10n().deleteAction())).intersects(placeOf(held)));
    }
}

TEST_F(EmergencyWipe, LeavesNothingBehindAndEndsTheApplication) {
    const QString audio = app.addTake(test::makeTake()).filePath;
    // This copy lies outside the profile. The delivery records where it went, and the wipe must
    // delete it too.
    const QString exported =
        test::await(app.context().translate.fileDelivery.copyAndRecordExportedFile(
            audio, test::makeFile(app.profile.outsidePath(u"take.m4a"_s))));
    app.save();
    const QString fingerprint = app.state().identities().localFingerprint();
    copyToClipboard(app.context().ui, fingerprint);
    // Without this check, an empty clipboard after the wipe would prove nothing.
    ASSERT_EQ(QGuiApplication::clipboard()->text(), fingerprint);

    holdToTheEnd();
    app->click(app.l10n().deleteAction());
    ASSERT_TRUE(test::waitUntil([&] { return app.hasEnded(); }));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString()) << "nothing copied here stays";
    app.stop();

    EXPECT_FALSE(QFileInfo::exists(audio));
    EXPECT_FALSE(QFileInfo::exists(exported));
    EXPECT_TRUE(app.secrets.entries.isEmpty());
    EXPECT_EQ(app.profile.reopenPreferences().keys(), QStringList());
    app.start();
    EXPECT_EQ(app.window().phase(), StartupPhase::welcome);
    EXPECT_TRUE(app.state().projects().projects().isEmpty());
}

TEST_F(EmergencyWipe, ShowsTheFailureAndGoesOnWhenTheIdentitySurvives) {
    const QString fingerprint = app.state().identities().localFingerprint();
    // Makes the identity's key outlast its deletion, so that the wipe fails.
    app.secrets.stickyKeys = {u"device_identity"_s};

    holdToTheEnd();
    app->click(app.l10n().deleteAction());

    ASSERT_TRUE(test::waitUntil([&] { return ring().state() == EmergencyRing::State::failed; }));
    EXPECT_FALSE(app.hasEnded());
    EXPECT_TRUE(app->shows(fingerprint));
    app->goBack();
    EXPECT_FALSE(app->shows(fingerprint));
}

} // namespace
} // namespace orvel
