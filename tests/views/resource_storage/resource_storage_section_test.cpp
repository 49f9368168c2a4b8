/*
 * Tests the storage section from the wording of a move's outcome up to whole moves of installed
 * downloads onto a card. Most tests show a section in a test app, act on it by label or key, and
 * then wait, because loading, switching and moving end later than the click that starts them. A
 * ResourceMigrationActivity carries the progress of a move and the request to stop it, which is
 * how a section can show a move that it did not start. Tiles are best looked up after isLoading()
 * turns false, since the places are shown anew after a move.
 */
#include "views/resource_storage/resource_storage_section.h"

#include "l10n/app_localizations.h"
#include "services/content/install/content_bundle_service.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/app/test_app.h"
#include "support/content/fixture_content.h"
#include "utils/json.h"

#include "support/ui/accessible_controls.h"
#include "support/ui/text_line.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/progress.h"
#include "views/kit/layout/flex_layout.h"

#include <QApplication>
#include <QDir>
#include <QTextLayout>

#include <QAccessible>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using Status = ResourceMigrationStatus;

TEST(MigrationNotice, SaysWhatCameOfAMove) {
    test::TestApp app({.install = test::Install::withIdentity});
    const AppLocalizations& l10n = app.l10n();
    // Sizes are counted in steps of 1024, so 3 * gb reads as 3 GB and 12 * gb / 10, which is
    // 1288490188 bytes, as 1.2 GB. The 64-bit type matters: 3 * gb no longer fits in a 32-bit int.
    const qint64 gb = 1LL << 30;
    // An empty optional means that no notice is shown at all. For storageRemoved the failed phase
    // picks the text: the same status speaks of deleting after deleteSource and of removed storage
    // after copy. A path in the detail is cut to its last part, so /r/v.mp4 is shown as v.mp4.
    // File names stand between U+2066 and U+2069, sizes between U+2068 and U+2069, so that their
    // direction does not mix with that of the sentence.
    const std::pair<ResourceMigrationOutcome, std::optional<QString>> cases[] = {
        {{.status = Status::succeeded}, u"Move finished."_s},
        {{.status = Status::refusedSpace, .requiredBytes = 3 * gb, .availableBytes = 12 * gb / 10},
         u"Not enough space. Needs \u20683 GB\u2069. \u20681.2 GB\u2069 free."_s},
        {{.status = Status::cancelled}, std::nullopt},
        {{.status = Status::interrupted}, std::nullopt},
        {{.status = Status::storageRemoved, .failedPhase = ResourceMigrationPhase::deleteSource},
         l10n.resourceStorageMoveDeleteFailed()},
        {{.status = Status::storageRemoved, .failedPhase = ResourceMigrationPhase::copy},
         l10n.resourceStorageMoveRemoved()},
        {{.status = Status::verifyFailed, .detail = u"/r/content_bundles/a/b.json"_s},
         l10n.resourceStorageMoveVerifyFailed(u"\u2066b.json\u2069"_s)},
        {{.status = Status::refusedFileTooLarge, .requiredBytes = 5 * gb, .detail = u"/r/v.mp4"_s},
         u"A file is too large for this storage (\u20685 GB\u2069): \u2066v.mp4\u2069."_s},
        {{.status = Status::adoptFailed}, l10n.resourceStorageMoveCommitFailed()},
        {{.status = Status::refusedConflict, .detail = u"1.mp3"_s},
         u"This place already has different files."_s},
        // A place that may be empty, inside what it would take in.
        {{.status = Status::refusedInsideContent, .detail = u"content_cache"_s},
         u"This place is inside the downloads that would move. Choose a place outside them."_s},
    };
    for (const auto& [outcome, notice] : cases) {
        EXPECT_EQ(migrationNoticeFor(l10n, outcome), notice) << int(outcome.status);
    }
}

// The name has Arabic letters and the extension Latin ones. Without a left-to-right isolate around
// them, a right-to-left sentence would draw the extension to the left of the name.
TEST(MigrationNotice, NamesAFileLeftToRightInsideAnArabicSentence) {
    const AppLocalizations ar = l10nForUiLanguage("ar");
    const QString notice =
        migrationNoticeFor(ar, {.status = Status::verifyFailed, .detail = u"/r/دليل.json"_s})
            .value_or(QString());
    // As a file manager shows it: the name, then its extension to the right of it.
    const qsizetype name = notice.indexOf(u"دليل"_s);
    const qsizetype extension = notice.indexOf(u"json"_s);
    // A missing notice becomes an empty string above, so the search gives -1 and the test stops
    // before it measures anything.
    ASSERT_GE(name, 0);
    // Two characters in is the middle of each four-letter word. At a word's edge, where the
    // direction changes, a cursor could belong to either side.
    EXPECT_LT(test::cursorXOnLine(notice, name + 2, Qt::RightToLeft),
              test::cursorXOnLine(notice, extension + 2, Qt::RightToLeft));
}

Json volume(const QString& path, const QString& label) {
    return {{"path", path.toStdString()}, {"label", label.toStdString()}, {"writable", true}};
}

/// An install whose system reports one removable card, "Kit", with room for the downloads.
class ResourceStorageOnACard : public testing::Test {
protected:
    // The folder has to exist for the card to be usable; a later test removes it again to get a
    // card that is reported but absent.
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(card));
        volumes = {volume(card, u"Kit"_s)};
    }

    /// Installs a guide in the content folder, for a move to take along.
    [[nodiscard]] std::optional<ContentBundleImportResult> installGuide() {
        return test::await(bundles.importContentBundle(test::fixtureBundle(u"ofxguide-eng-41"_s)));
    }

    // One file stands for the whole guide. Its path also shows that a move fills a folder of its
    // own on the card and does not spread over the card's top level.
    [[nodiscard]] bool cardHoldsTheGuide() const {
        return QFile::exists(card +
                             u"/orvel_resources/content_bundles/ofxguide/eng/41/book.json"_s);
    }

    // Declared above app, whose callback reads it through this: members are destroyed in reverse
    // order, so the list outlives the app. The callback copies the list at each call, so what
    // SetUp assigns is seen from then on.
    QList<Json> volumes;
    test::TestApp app{{.removableVolumes = [this] { return volumes; }}};
    const QString card = app.profile.outsidePath(u"card"_s);
    // This and the other members below app are made from it, so they have to stay below it in this
    // order.
    const AppScope& scope = app.context();
    ContentBundleService bundles{{.preferences = scope.preferences,
                                  .folders = scope.folders,
                                  .storage = scope.resourceStorage,
                                  .termsAccepted = [] { return true; }}};
};

/// The alerts that screen readers speak as they show below `top`, while it lives.
class SpokenAlerts : public QObject {
public:
    // A filter on the application sees the events of all its widgets, including those created
    // later. Qt drops the filter when this object is destroyed. The top widget is held by
    // reference and must live at least as long.
    explicit SpokenAlerts(const QWidget& top) : _top(top) { qApp->installEventFilter(this); }
    [[nodiscard]] const QStringList& spoken() const { return _spoken; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Windows that are not widgets get show events too, so the type is checked before the
        // cast.
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto& widget = *static_cast<QWidget*>(watched);
            if (const auto alert = test::alertOf(widget); alert && _top.isAncestorOf(&widget)) {
                _spoken.append(*alert);
            }
        }
        // Events are watched and never held back; returning true would keep them from their
        // widgets.
        return false;
    }

private:
    const QWidget& _top;
    QStringList _spoken;
};

TEST_F(ResourceStorageOnACard, MovesTheDownloadsToACardAndSaysWhenItIsDone) {
    const auto installed = installGuide();
    ASSERT_TRUE(installed);

    auto* section = new ResourceStorageSection(scope.ui, scope.appInfo.resourceStorage);
    // Listens from before the section is shown, so an alert that came with the first showing would
    // be counted as well and fail the comparison at the end.
    const SpokenAlerts alerts(*section);
    app.show(section);
    const QString moveLabel = app.l10n().resourceStorageMoveTo(u"Kit"_s);
    ASSERT_TRUE(app->waitFor(moveLabel));
    EXPECT_TRUE(app->shows(app.l10n().resourceStorageRecordingsStayInternal() + u'\n' +
                           app.l10n().resourceStorageSwitchNoMigration()));
    app->click(moveLabel);
    // Holds as soon as the click returns, with no waiting, so the section cannot be asked for a
    // second move in between.
    EXPECT_TRUE(section->isMigrating());
    ASSERT_TRUE(app->waitFor(u"Move finished."_s));
    EXPECT_FALSE(section->isMigrating());
    EXPECT_FALSE(QDir(installed->path).exists()) << "the old copy is gone";
    EXPECT_TRUE(cardHoldsTheGuide());
    // The preference holds the card's own folder, not the folder of downloads that the move makes
    // inside it.
    EXPECT_EQ(scope.preferences.getString(u"resource_root_path"_s), card);
    EXPECT_TRUE(test::waitUntil([&] { return !section->isLoading(); }));
    // A reader hears the card as the place in use, and the computer no longer.
    const auto selected = [this](const QString& place) {
        return QAccessible::queryAccessibleInterface(&app->find(place))->state().selected;
    };
    EXPECT_TRUE(test::waitUntil([&] { return selected(u"Kit"_s); }));
    EXPECT_FALSE(selected(app.l10n().resourceStorageInternalLabel()));
    // And the room of each place with its name, as the eye reads it below the name.
    for (const QString& place : {u"Kit"_s, app.l10n().resourceStorageInternalLabel()}) {
        QWidget& tile = app->find(place);
        QStringList shown;
        for (const Label* text : tile.findChildren<Label*>()) {
            shown.append(text->text());
        }
        const QString description =
            QAccessible::queryAccessibleInterface(&tile)->text(QAccessible::Description);
        EXPECT_FALSE(description.isEmpty()) << qPrintable(place);
        EXPECT_TRUE(shown.contains(description)) << qPrintable(place);
    }
    // A reader hears how the move ended once, though the places are shown anew after it.
    app->settle();
    EXPECT_EQ(alerts.spoken(), QStringList{u"Move finished."_s});
}

TEST_F(ResourceStorageOnACard, SaysInFullWhyAPlaceCannotBeUsed) {
    // The system still reports the card, since volumes is left as it was, so its tile appears
    // although nothing can be stored there.
    ASSERT_TRUE(QDir(card).removeRecursively());

    auto* section = new ResourceStorageSection(scope.ui, scope.appInfo.resourceStorage);
    app.show(section);
    ASSERT_TRUE(test::waitUntil([&] { return !section->isLoading(); }));
    app->settle();
    // The room of the card, which is unknown, and then why it is out of use.
    QWidget& tile = app->find(u"Kit"_s);
    const Label* reason = nullptr;
    for (const Label* text : tile.findChildren<Label*>()) {
        EXPECT_FALSE(text->isElided()) << qPrintable(text->text());
        if (text->text().endsWith(app.l10n().resourceStorageAbsentCause())) {
            reason = text;
        }
    }
    EXPECT_TRUE(reason);
}

// Each place shows what it is: this computer, the card that the system reports as removable, and a
// folder that the user chose, which is no card wherever it lies.
TEST_F(ResourceStorageOnACard, ShowsEachPlaceWithTheIconOfItsKind) {
    const QString chosen = app.profile.outsidePath(u"library"_s);
    ASSERT_TRUE(QDir().mkpath(chosen));
    // Set before the section is made, so that its first load already finds the chosen folder as
    // the place in use.
    scope.preferences.setString(u"resource_root_path"_s, chosen);

    auto* section = new ResourceStorageSection(scope.ui, scope.appInfo.resourceStorage);
    app.show(section);
    ASSERT_TRUE(app->waitFor(app.l10n().resourceStorageCustomLabel()));
    ASSERT_TRUE(test::waitUntil([&] { return !section->isLoading(); }));
    const std::pair<QString, Icon> places[] = {
        {app.l10n().resourceStorageInternalLabel(), Icon::Computer},
        {u"Kit"_s, Icon::SdCard},
        {app.l10n().resourceStorageCustomLabel(), Icon::Folder},
    };
    for (const auto& [place, icon] : places) {
        QList<Icon> shown;
        for (const IconView* view : app->find(place).findChildren<IconView*>()) {
            shown.append(view->icon());
        }
        EXPECT_TRUE(shown.contains(icon)) << qPrintable(place);
        // The check runs both ways. A tile for the chosen folder that showed Folder and SdCard
        // together would pass the line above and fail here.
        const bool showsCard = shown.contains(Icon::SdCard);
        EXPECT_EQ(showsCard, icon == Icon::SdCard) << qPrintable(place);
    }
}

TEST_F(ResourceStorageOnACard, KeepsTheKeyboardInTheSectionAsAMoveStartsAndEnds) {
    ASSERT_TRUE(installGuide());
    // As in the sheet, with a control after the section that the keyboard could slip onto.
    auto* section = new ResourceStorageSection(scope.ui, scope.appInfo.resourceStorage);
    auto* after = new Button({.text = u"Backup"_s});
    auto* sheet = new QWidget;
    sheet->setLayout(column({}, {section, after}));
    app.show(sheet);
    const QString moveLabel = app.l10n().resourceStorageMoveTo(u"Kit"_s);
    ASSERT_TRUE(app->waitFor(moveLabel));
    // The button is fetched only once loading is over, because the reference to it has to stay
    // good until the key is pressed.
    ASSERT_TRUE(test::waitUntil([&] { return !section->isLoading(); }));
    QWidget& move = app->find(moveLabel);
    move.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(move.hasFocus());

    // The button that started the move goes with it; Stop takes the keyboard in its place.
    app->press(Qt::Key_Space);
    ASSERT_TRUE(section->isMigrating());
    EXPECT_EQ(QApplication::focusWidget(), app->tryFind(u"resourceMigrationStop"_s))
        << (QApplication::focusWidget()
                ? qPrintable(
                      QApplication::focusWidget()->objectName() + u' ' +
                      QString::fromLatin1(QApplication::focusWidget()->metaObject()->className()))
                : "none");
    ASSERT_TRUE(app->waitFor(u"Move finished."_s));
    EXPECT_TRUE(test::waitUntil([&] { return !section->isLoading(); }));
    app->settle();
    // False as well when nothing has the focus, so this catches a keyboard that got lost and one
    // that slipped onto Backup.
    EXPECT_TRUE(section->isAncestorOf(QApplication::focusWidget()));
}

TEST_F(ResourceStorageOnACard, ASwitchOfPlaceFinishesAfterTheSheetCloses) {
    auto* section = new ResourceStorageSection(scope.ui, scope.appInfo.resourceStorage);
    app.show(section);
    ASSERT_TRUE(app->waitFor(u"Kit"_s));
    app->click(u"Kit"_s);
    // Deleted with no wait after the click, to close the section as early in the switch as the
    // test can.
    delete section;
    // With the section gone, the saved preference is what tells that the switch went through.
    EXPECT_TRUE(test::waitUntil(
        [&] { return scope.preferences.getString(u"resource_root_path"_s) == card; }));
    // The switch ends on its own, touching nothing of the closed section; the sheet opened
    // again lists the places as they now are.
    auto* again = new ResourceStorageSection(scope.ui, scope.appInfo.resourceStorage);
    app.show(again);
    EXPECT_TRUE(test::waitUntil([&] { return !again->isLoading(); }));
}

TEST_F(ResourceStorageOnACard, AMoveThatOutlivesItsSectionAndActivityEndsQuietly) {
    ASSERT_TRUE(installGuide());

    // The activity goes with the install that made it, here while the move runs.
    auto activity = std::make_unique<ResourceMigrationActivity>();
    const ResourceStorageContext& shared = scope.appInfo.resourceStorage;
    auto* section = new ResourceStorageSection(
        scope.ui, {.activity = *activity,
                   .makeLocation = shared.makeLocation,
                   .recoverInterruptedMove = shared.recoverInterruptedMove,
                   .makeMigration = shared.makeMigration});
    app.show(section);
    const QString moveLabel = app.l10n().resourceStorageMoveTo(u"Kit"_s);
    ASSERT_TRUE(app->waitFor(moveLabel));
    app->click(moveLabel);
    // The move itself starts once the card's free space has been read.
    ASSERT_TRUE(test::waitUntil([&] { return scope.resourceStorage.migrationRunning(); }));
    // The section was given a reference to the activity, so it has to go first.
    delete section;
    activity.reset();
    // The storage state belongs to the app and outlives both, so it can still tell when the move
    // has ended.
    EXPECT_TRUE(test::waitUntil([&] { return !scope.resourceStorage.migrationRunning(); }));
    EXPECT_TRUE(cardHoldsTheGuide());
}

/// The text without the marks that only steer where its lines break.
QString withoutBreakMarks(QString text) {
    // U+2060 forbids a break and U+200B allows one; neither is visible. The isolates U+2066 and
    // U+2069 are kept, as the expected sentence has them too.
    return text.remove(QChar(0x2060)).remove(QChar(0x200B));
}

/// Where each line of `text` ends, laid out `width` wide in a right-to-left paragraph.
QList<qsizetype> lineEndsRightToLeft(const QString& text, qreal width) {
    QTextLayout layout(text, QApplication::font());
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QList<qsizetype> ends;
    layout.beginLayout();
    // createLine gives an invalid line once the text is used up. Each line needs its width before
    // the next is made, because where it ends is where the next one starts.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // One past the line's last character, so text.first(end) is everything up to and including
        // that line.
        ends.append(line.textStart() + line.textLength());
    }
    layout.endLayout();
    return ends;
}

TEST(ResourceStorageSection, SaysWhereTheContentFolderIsWhenNothingCanShowIt) {
    test::TestApp app;
    const AppScope& scope = app.context();
    const AppLocalizations& l10n = app.l10n();
    auto* section = new ResourceStorageSection(scope.ui, scope.appInfo.resourceStorage);
    app.show(section);
    app->clickWhenReady(l10n.resourceStorageShowContentFolder());
    ASSERT_TRUE(test::waitUntil([&] { return app.desktop.revealed.size() == 1; }));
    app->settle();
    EXPECT_TRUE(app.snackBarText().isEmpty()) << "a folder that was shown needs no word";

    app.desktop.revealFails = true;
    app->clickWhenReady(l10n.resourceStorageShowContentFolder());
    // Both clicks reveal the same folder, so the path recorded by the first one is the path that
    // the message has to name.
    const QString folder =
        u"\u2066"_s + QDir::toNativeSeparators(app.desktop.revealed.value(0)) + u"\u2069"_s;
    EXPECT_TRUE(test::waitUntil([&] {
        // The message on screen carries break marks that the plain localized sentence lacks, so
        // they are removed before comparing.
        return withoutBreakMarks(app.snackBarText()) ==
               l10n.resourceStorageShowFolderFailed(folder);
    }));

    // In a narrow right-to-left sentence the folder breaks only after its separators, where the
    // test's folder has names with hyphens that would break too.
    const QString text = app.snackBarText();
    const qsizetype start = text.indexOf(QChar(0x2066));
    const qsizetype end = text.indexOf(QChar(0x2069));
    int breaksInFolder = 0;
    for (const qsizetype lineEnd : lineEndsRightToLeft(text, 120)) {
        // Only breaks inside the folder count. With the isolates at 10 and 50 the path fills 11 to
        // 49, so line ends from 12 to 49 count; 11 is a break before the path and 50 one after it.
        if (lineEnd > start + 1 && lineEnd < end) {
            ++breaksInFolder;
            // A break mark may follow the separator at the end of the line, so it is removed
            // before looking at the last character.
            EXPECT_TRUE(withoutBreakMarks(text.first(lineEnd)).endsWith(QDir::separator()))
                << qPrintable(text.first(lineEnd));
        }
    }
    // Without at least two such breaks the loop would have proved little, for instance if the path
    // fitted on one line.
    EXPECT_GT(breaksInFolder, 1);

    // The word waits for a tap, and would cover the bottom of whatever screen came next.
    delete section;
    EXPECT_TRUE(app.snackBarText().isEmpty());
}

TEST(ResourceStorageSection, FollowsAMoveThatRunsElsewhere) {
    test::TestApp app({.install = test::Install::withIdentity});
    const AppScope& scope = app.context();
    ResourceMigrationActivity& activity = scope.resourceMigration;
    // Only the activity is told of a move and no file is touched, so the test decides each step
    // itself.
    activity.begin();
    activity.updateCopy(512, 2048);
    auto* section = new ResourceStorageSection(scope.ui, scope.appInfo.resourceStorage);
    app.show(section);
    EXPECT_TRUE(section->isMigrating());
    ASSERT_TRUE(app->waitFor(app.l10n().resourceStorageMovePhaseCopy()));
    EXPECT_TRUE(app->shows(
        app.l10n().resourceStorageMoveProgress(u"\u2068512 B\u2069"_s, u"\u20682 KB\u2069"_s)));
    app->click(app.l10n().resourceStorageMoveStop());
    // Stop only leaves a request. The activity counts as running until end() is called, which is
    // up to whoever does the move.
    EXPECT_TRUE(activity.cancelRequested());

    activity.end();
    EXPECT_FALSE(section->isMigrating());
    EXPECT_TRUE(app->waitForGone(app.l10n().resourceStorageMovePhaseCopy()));
    EXPECT_TRUE(test::waitUntil([&] { return !section->isLoading(); }));
}

TEST(ResourceStorageSection, KeepsTheKeyboardOnStopWhileTheMoveGoesOn) {
    test::TestApp app({.install = test::Install::withIdentity});
    const AppScope& scope = app.context();
    const AppLocalizations& l10n = app.l10n();
    ResourceMigrationActivity& activity = scope.resourceMigration;
    activity.begin();
    activity.updateCopy(512, 2048);
    app.show(new ResourceStorageSection(scope.ui, scope.appInfo.resourceStorage));
    ASSERT_TRUE(app->waitFor(l10n.resourceStorageMoveStop()));
    QWidget& stop = app->find(l10n.resourceStorageMoveStop());
    stop.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(stop.hasFocus());

    // Goes from copying on to verifying, with figures that read 1 KB of 2 KB, to cover a change of
    // phase as well as of numbers.
    activity.updateCopy(1024, 2048);
    activity.beginVerify(2048);
    activity.updateVerify(1024, 2048);
    app->settle();
    EXPECT_TRUE(app->shows(
        l10n.resourceStorageMoveVerifyProgress(u"\u20681 KB\u2069"_s, u"\u20682 KB\u2069"_s)));
    // Compares the widget itself, so a new Stop button that looked the same and took the focus
    // would still fail.
    EXPECT_EQ(QApplication::focusWidget(), &stop) << "the figures change, not the controls";
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(&app->find<ProgressBar>())->text(QAccessible::Name),
        l10n.resourceStorageMovePhaseVerify());
    app->press(Qt::Key_Space);
    EXPECT_TRUE(activity.cancelRequested());
    activity.end();
}

} // namespace
} // namespace orvel
