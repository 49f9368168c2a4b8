/*
 * Drives the backup sheet with Tab, Space and Backtab, and checks where the focus lands, what
 * stays in view and what a screen reader is told. The tests build their own app, a fresh one per
 * language where they run in both English and Arabic. After opening the sheet through the
 * navigator they wait for one of its texts before looking up its widgets. Expected texts come from
 * the app's own localizations, so the same checks hold in either language.
 */
#include "backup_sheet_fixture.h"
#include "support/ui/accessible_controls.h"
#include "views/kit/controls/choice_bar.h"
#include "views/kit/overlays/layer.h"
#include "views/kit/overlays/layer_stack.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/overlays/sheet_dismiss_header.h"

#include <QAccessible>

#include <gtest/gtest.h>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

TEST_F(BackupSheetTest, KeepsTheKeyboardOnItsButtonsWhileTheyWork) {
    test::TestApp app(withBackend());
    activate(app);
    _clock.advance(1s);
    app.context().navigator.showBackupRecoverySheet(BackupRecoveryTab::cloud);
    ASSERT_TRUE(app->waitFor(app.l10n().backupRecoveryCloudButton()));
    // A second press of the key must not land on what closes the sheet.
    app->find(u"cloudBackupMainButton"_s).setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_Space);
    ASSERT_TRUE(app->waitFor(app.l10n().backupRecoveryCloudComplete(1)));
    EXPECT_EQ(test::focusedName(), app.l10n().backupRecoveryCloudButton());

    app->find(app.l10n().backupRecoveryCloudDisableButton()).setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_Space);
    ASSERT_TRUE(app->waitFor(app.l10n().backupRecoveryCloudDisabledMessage()));
    // The focus is compared by name: the button that was pressed to disable must now be left as
    // the one that enables, with the focus still there.
    EXPECT_EQ(test::focusedName(), app.l10n().backupRecoveryCloudEnableButton());

    // An export that fails before it asks where the package goes.
    app->click(app.l10n().backupRecoveryLocalTab());
    app->find(u"recovery-export"_s).setFocus(Qt::TabFocusReason);
    // Set only now, so that the cloud steps above could still read their secrets and just this
    // export fails.
    app.secrets.unreadable = true;
    app->press(Qt::Key_Space);
    // The message marks the end of the failed export; checking the focus sooner could pass while
    // the button is still at work.
    ASSERT_TRUE(
        test::waitUntil([&] { return app.snackBarText() == app.l10n().backupRecoveryFailed(); }));
    EXPECT_EQ(test::focusedName(), app.l10n().exportLabel());
}

TEST_F(BackupSheetTest, ReachesBothLocalButtonsByTheKeyboardInASheetPulledLow) {
    for (const QString& language : {u"en"_s, u"ar"_s}) {
        test::TestApp app({.language = language});
        app->resize(360, 560);
        app.context().navigator.showBackupRecoverySheet(BackupRecoveryTab::local);
        ASSERT_TRUE(app->waitFor(app.l10n().backupRecoveryShowQrButton()));
        app->settle();
        auto* sheet = app.window().findChild<Sheet*>(u"backupRecoverySheet"_s);
        ASSERT_NE(sheet, nullptr);
        // Down to about half the window, short of where it would close.
        app->drag(*sheet->dismissHeader(), {100, 10}, {100, 210});
        app->settle();
        // The drag covers 200 of the window's 560 pixels; had it closed the sheet, the checks
        // below would mean nothing.
        ASSERT_TRUE(sheet->isOpen());
        for (const QString& text :
             {app.l10n().exportLabel(), app.l10n().backupRecoveryShowQrButton()}) {
            QWidget& button = app->find(text);
            // Tabbing goes on from wherever the last button left the focus. The limit of eight
            // turns a button that is never reached into a failure instead of an endless loop.
            for (int step = 0; step < 8 && !button.hasFocus(); ++step) {
                app->press(Qt::Key_Tab);
                app->settle();
            }
            ASSERT_TRUE(button.hasFocus()) << text.toStdString();
            // The visible region is cut off by the widgets around it, so a 40 pixel high button
            // with 10 pixels scrolled out of sight would give 30 here and fail.
            EXPECT_EQ(button.visibleRegion().boundingRect(), button.rect())
                << language.toStdString() << ": " << text.toStdString();
        }
    }
}

TEST_F(BackupSheetTest, OpenedByTheKeyboardStartsAtItsTabsAndReachesItsCloseButtonLast) {
    test::TestApp app;
    // A key pressed before the sheet opens makes the keyboard the latest input.
    app->press(Qt::Key_Tab);
    app.context().navigator.showBackupRecoverySheet(BackupRecoveryTab::local);
    ASSERT_TRUE(app->waitFor(app.l10n().backupRecoveryShowQrButton()));
    app->settle();
    QWidget& local = app->find(app.l10n().backupRecoveryLocalTab());
    ASSERT_TRUE(test::waitUntil([&] { return local.hasFocus(); }));
    // The tabs come first, so one step back wraps round to the last stop.
    app->press(Qt::Key_Backtab);
    EXPECT_TRUE(app->find(app.l10n().closeButton()).hasFocus());
}

// Collects faults from the topmost layer, or from the window when no layer is open: those found by
// reading it, then those found by tabbing through what the reading called reachable. An empty list
// means none, and comparing against one prints the faults when a test fails.
QStringList readerFaults(test::TestApp& app) {
    app->settle();
    QWidget* layer = app.window().layers().top();
    QWidget& top = layer ? *layer : app.window();
    test::AccessibleReading found = test::readAccessibly(top);
    if (layer && test::accessibleNameOf(layer).isEmpty()) {
        found.faults.append(u"no name: the sheet"_s);
    }
    return found.faults + test::tabbingFaults(app.driver(), top, found.reachable);
}

TEST_F(BackupSheetTest, NamesAndReachesEveryControlForAReaderAndTheKeyboard) {
    for (const QString& language : {u"en"_s, u"ar"_s}) {
        test::TestApp app({.language = language});
        addSecondBackedUpProject(app);
        app.context().navigator.showBackupRecoverySheet(BackupRecoveryTab::cloud);
        // Both projects start out ticked, so the Space below unticks Luke and takes the count from
        // two to one.
        ASSERT_TRUE(app->waitFor(app.l10n().backupRecoverySelected(2, 2)));
        EXPECT_EQ(readerFaults(app), QStringList()) << "cloud";
        // The bar of its two tabs is named as well, in the language of the rest.
        EXPECT_EQ(test::accessibleNameOf(&app->find<TabBar>()), app.l10n().backupRecoveryTitle());
        // A row is ticked by the keyboard, and a reader hears that it is.
        QWidget& luke = app->find(u"Luke"_s);
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(&luke)->state().checked);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(&luke)->text(QAccessible::Description),
                  app.l10n().backupRecoveryCloudReady());
        luke.setFocus(Qt::TabFocusReason);
        app->press(Qt::Key_Space);
        ASSERT_TRUE(app->waitFor(app.l10n().backupRecoverySelected(1, 2)));
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(&luke)->state().checked);
        app->click(app.l10n().backupRecoveryLocalTab());
        ASSERT_TRUE(app->waitFor(app.l10n().backupRecoveryShowQrButton()));
        EXPECT_EQ(readerFaults(app), QStringList()) << "local";
        app->clickWhenReady(app.l10n().backupRecoveryShowQrButton());
        ASSERT_TRUE(app->waitFor(app.l10n().recoveryQrTitle()));
        // The code's own sheet is now the top layer, so this reads that one and not the backup
        // sheet beneath.
        EXPECT_EQ(readerFaults(app), QStringList()) << "qr";
    }
}

} // namespace
} // namespace orvel::test
