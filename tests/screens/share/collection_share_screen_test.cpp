/*
 * Exercises the Share tab of a collection, from choosing takes to the file that lands in the
 * downloads folder, and checks keyboard focus and accessible names along the way. Every test
 * starts with showCollection, which builds two projects with a take each and waits for the export
 * control. The export tests choose takes, start the export, confirm it with the destination's send
 * button, and then poll the folder, since the file appears some time after the click.
 */
#include "app/app_navigator.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "support/refine/refine_stage.h"
#include "support/ui/accessible_controls.h"
#include "support/waiting.h"
#include "utils/zip/zip_reader.h"
#include "views/kit/lists/list_view.h"
#include "views/passages/passage_multi_select_list.h"

#include <QApplication>
#include <QDir>
#include <gmock/gmock.h>

namespace orvel::test {
namespace {

using testing::Contains;

/// Views a collection of two projects with a take each, on the Share tab.
void showCollection(TestApp& app) {
    // Each id runs through the whole setup: "north" gives the project "North team" and the take
    // "rec_north", and the collection below refers to the project by the same id.
    for (const QString& id : {u"north"_s, u"south"_s}) {
        Project project = makeProject(id);
        project.name = id == u"north" ? u"North team"_s : u"South team"_s;
        app.state().projects().createProject(project);
        TranslationRecording take = makeTakeWithVerses(u"rec_"_s + id);
        take.projectId = id;
        app.addTake(take);
    }
    app.state().collections().createCollection(
        {.id = u"both"_s, .name = u"Lake"_s, .projectIds = {u"north"_s, u"south"_s}});
    app.navigator().enterCollectionView(u"both"_s);
    app.navigator().showTab(tabIndex::share);
    ASSERT_TRUE(app->waitFor(u"collection-share-export"_s));
}

// The chips are made anew at each change; one chosen by keyboard keeps the keyboard.
TEST(CollectionShareScreen, AFilterChosenByKeyboardKeepsTheKeyboard) {
    TestApp app;
    showCollection(app);
    app->find(app.l10n().statusDraft()).setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_Space);
    app->settle();
    // Asked for afresh and compared by name, not by pointer, because the chip that was pressed may
    // no longer exist.
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused);
    EXPECT_EQ(accessibleNameOf(focused), app.l10n().statusDraft());
}

// A screen reader on the passages hears what they are listed for, as the mode over them says.
TEST(CollectionShareScreen, NamesItsListOfPassagesByItsMode) {
    TestApp app;
    showCollection(app);
    // The name is expected on the inner list, not on the widget that wraps it.
    auto* rows = app->find<PassageMultiSelectList>().findChild<ListView*>();
    ASSERT_TRUE(rows);
    EXPECT_EQ(accessibleNameOf(rows), app.l10n().collectionShareModeRecordings());
}

TEST(CollectionShareScreen, SendsTheTakesOfEveryProjectInAFolderOfItsOwn) {
    TestApp app;
    showCollection(app);
    EXPECT_FALSE(app->find(u"collection-share-export"_s).isEnabled()) << "nothing chosen yet";

    // Chosen before the export starts, as the folder checks at the end depend on this arrangement.
    app->click(app.l10n().collectionShareOrganizeByProject());
    app->click(app.l10n().selectAll());
    app->click(u"collection-share-export"_s);
    app->click(app.l10n().exportDestinationSendButton());
    const QString downloads = *app.context().folders.downloadsDirectory();
    ASSERT_TRUE(waitUntil([&] { return !QDir(downloads).entryList({u"*.zip"_s}).isEmpty(); }));
    const QString zip = QDir(downloads).filePath(QDir(downloads).entryList({u"*.zip"_s}).first());
    // The reader lives only inside the lambda, so the archive is closed again before the names are
    // checked.
    const QStringList names = [&] {
        QStringList found;
        const ZipReader archive(zip);
        for (const ZipEntry& entry : archive.entries()) {
            found.append(entry.name);
        }
        return found;
    }();
    EXPECT_THAT(names, Contains(u"archive_index.txt"_s));
    // The slash matters: "North team/" matches only an entry inside a folder of that name, not a
    // file whose name merely begins with it.
    EXPECT_TRUE(std::ranges::any_of(names, [](const QString& n) {
        return n.startsWith(u"North team/");
    })) << names.join(u", "_s).toStdString();
    EXPECT_TRUE(
        std::ranges::any_of(names, [](const QString& n) { return n.startsWith(u"South team/"); }));
}

// An archive and a workbook, each sent by keyboard: the control that started it is unavailable
// while it is made and delivered, and has the keyboard back once it is.
TEST(CollectionShareScreen, AnExportSentByKeyboardLeavesTheKeyboardOnWhatStartedIt) {
    struct Case {
        QString mode;
        QString control;
        QString made;
    };
    // The labels are made in English before any application exists, so the clicks by text rely on
    // the application showing English too.
    const AppLocalizations l10n = l10nForUiLanguage(u"en"_s);
    const Case cases[] = {
        {l10n.collectionShareModeRecordings(), u"collection-share-export"_s, u"*.zip"_s},
        {l10n.collectionShareModeData(), l10n.progressExportData(), u"*.xlsx"_s}};
    for (const auto& [mode, control, made] : cases) {
        TestApp app;
        showCollection(app);
        app->click(app.l10n().selectAll());
        app->click(mode);
        // Looked up after the mode is chosen and kept by reference, because the final check wants
        // this very widget focused, not one with the same name.
        QWidget& started = app->find(control);
        started.setFocus(Qt::TabFocusReason);
        app->settle();
        app->press(Qt::Key_Return);
        ASSERT_TRUE(app->waitFor(app.l10n().exportDestinationSendButton()));
        app->settle();
        // The send button gets the focus explicitly, so the keyboard has truly left the starting
        // control and its return means something.
        app->find(app.l10n().exportDestinationSendButton()).setFocus(Qt::TabFocusReason);
        app->press(Qt::Key_Return);
        const QString downloads = *app.context().folders.downloadsDirectory();
        ASSERT_TRUE(waitUntil([&] { return !QDir(downloads).entryList({made}).isEmpty(); }));
        // The file can be there before the focus has been handed back, so pending work runs before
        // the focus is read.
        app->settle();
        const QWidget* focused = QApplication::focusWidget();
        // On failure the message gives the file pattern, which tells the two cases apart, and the
        // class of the widget that had the focus, or "nothing".
        EXPECT_EQ(focused, &started)
            << made.toStdString() << (focused ? focused->metaObject()->className() : " nothing");
    }
}

} // namespace
} // namespace orvel::test
