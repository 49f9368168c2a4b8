#include "share_screen_fixture.h"

#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "screens/share/export_take_row.h"
#include "services/security/secure_store_keys.h"
#include "support/ui/accessible_controls.h"
#include "support/waiting.h"
#include "utils/zip/zip_reader.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"

#include <QAccessible>
#include <QApplication>
#include <QFileInfo>
#include <gmock/gmock.h>

namespace orvel::test {
namespace {

using testing::Contains;

TEST_F(ShareScreenTest, ExportsASignedBundleToAFileAndImportsItBack) {
    const QString saved = exportForReview(2);
    EXPECT_TRUE(QFileInfo::exists(saved));

    app.fileDialogs.filesToPick.append({saved});
    app->click(u"share-import"_s);
    ASSERT_TRUE(app->waitFor(u"share-import-result"_s));
    EXPECT_THAT(app->visibleTexts(), Contains(app.l10n().signatureVerified()));
    EXPECT_THAT(app->visibleTexts(), Contains(app.l10n().trustedAuthor())) << "its own work";
    // The author's mark follows the name, not the card's far edge.
    auto& name = dynamic_cast<Label&>(app->find(u"Amina"_s));
    const auto marks = app->all<IconView>();
    const auto mark = std::ranges::find_if(marks, [&name](const IconView* icon) {
        return icon->icon() == Icon::Verified && icon->parentWidget() == name.parentWidget();
    });
    ASSERT_NE(mark, marks.end());
    const int nameEnd = name.x() + name.fontMetrics().horizontalAdvance(name.text());
    EXPECT_LE((*mark)->x() - nameEnd, 12);
    // Takes without a label are named by their verses, not by the passage's id.
    EXPECT_THAT(app->visibleTexts(), Contains(u"John 1:1–3"_s));
    EXPECT_THAT(app->visibleTexts(), testing::Not(Contains(u"passage-1"_s)));
    // Enter presses Done, the summary's one action.
    app->press(Qt::Key_Return);
    ASSERT_TRUE(
        waitUntil([&] { return app.state().settings().currentTabIndex() == tabIndex::choose; }));
    app.navigator().showTab(tabIndex::share);
    ASSERT_TRUE(app->waitFor(u"share-last-import"_s));

    // The keyboard stays on the summary's button while the screen changes, and goes on from the
    // control before it once the summary is gone.
    app->find(app.l10n().dismissTooltip()).setFocus(Qt::TabFocusReason);
    Project renamed = *app.state().projects().activeProject();
    renamed.name = u"Renamed"_s;
    app.state().projects().updateProject(renamed);
    app->settle();
    EXPECT_EQ(focusedName(), app.l10n().dismissTooltip());
    app->press(Qt::Key_Space);
    ASSERT_TRUE(app->waitForGone(u"share-last-import"_s));
    EXPECT_EQ(QApplication::focusWidget(), &app->find(u"share-resources-import"_s));
}

// A bundle handed over while the options are open makes its own project the active one; the
// export is still of the project, and the takes, that the options show.
TEST_F(ShareScreenTest, TheOptionsSendTheProjectTheyShowThoughAnotherBecameActive) {
    const QString shown = app.state().projects().activeProjectId();
    Project mark = makeProject(u"mark"_s);
    mark.name = u"Mark"_s;
    app.state().projects().createProject(mark);
    app.state().projects().setActiveProject(shown);

    app->click(u"share-export"_s);
    ASSERT_TRUE(app->waitFor(u"share-export-options"_s));
    app->click(u"share-bundle-type-0"_s);
    app.state().projects().setActiveProject(mark.id);
    const QString saved = app.profile.outsidePath(u"review.orvel"_s);
    app.fileDialogs.saveTargets.append(saved);
    app->click(app.l10n().exportNRecordings(2));
    app->click(app.l10n().exportDestinationSaveButton());
    ASSERT_TRUE(waitUntil([&] {
        return app.snackBarText().startsWith(app.l10n().bundleExported(2));
    })) << app.snackBarText().toStdString();

    ZipReader bundle(saved);
    const ZipEntry* entry = bundle.find(u"manifest.json");
    ASSERT_TRUE(entry);
    const Json manifest = parseJson(bundle.read(*entry, qint64(1) << 24));
    EXPECT_EQ(manifest["project"]["id"].get<std::string>(), shown.toStdString());
    EXPECT_EQ(manifest["recordings"].size(), 2U);
}

// Takes of two passages may share a title; a reader hears what the eye sees that tells them apart.
TEST_F(ShareScreenTest, ReadsEachTakeToExportWithItsPassageAndStatus) {
    TranslationRecording elsewhere = makeTake(u"rec_3"_s, u"passage-2"_s);
    elsewhere.indexReference = u"43002001-43002004"_s;
    elsewhere.durationMs = 65'000;
    elsewhere.status = RecordingStatus::affirmed;
    app.addTake(elsewhere);
    app->click(u"share-export"_s);
    ASSERT_TRUE(app->waitFor(u"share-export-options"_s));
    app->click(u"share-bundle-type-0"_s);
    app->click(app.l10n().exportAllPassages());
    app->settle();
    QStringList descriptions;
    for (QWidget* widget : app->all<QWidget>()) {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
        if (node && node->role() == QAccessible::CheckBox &&
            node->text(QAccessible::Name) == exportTakeTitle(app.l10n(), elsewhere)) {
            descriptions.append(node->text(QAccessible::Description));
        }
    }
    EXPECT_THAT(descriptions, Contains(u"\u2068John \u20682:1–4\u2069\u2069, 1:05, "_s +
                                       app.l10n().statusAffirmed()));
}

TEST_F(ShareScreenTest, AChoiceMadeByKeyboardKeepsTheFocusThoughTheOptionsAreMadeAgain) {
    app->click(u"share-export"_s);
    ASSERT_TRUE(app->waitFor(u"share-export-options"_s));
    const AppLocalizations& l10n = app.l10n();
    // The format's choice brings the scope's, and the scope's brings other takes.
    for (const QString& choice : {l10n.exportFormatZipFiles(), l10n.exportAllPassages()}) {
        for (int step = 0; step < 12 && focusedName() != choice; ++step) {
            app->press(Qt::Key_Tab);
        }
        ASSERT_EQ(focusedName(), choice);
        app->press(Qt::Key_Return);
        EXPECT_TRUE(waitUntil([&] { return focusedName() == choice; }))
            << qPrintable(choice) << " lost the focus to " << qPrintable(focusedName());
    }
    EXPECT_TRUE(app->shows(l10n.exportNRecordings(2)));
}

} // namespace
} // namespace orvel::test
