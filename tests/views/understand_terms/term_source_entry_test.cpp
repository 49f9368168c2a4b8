/*
 * Follows a term's source from its row to the entry it opens. The first tests ask the app's real
 * TermSourceEntries, which answers canOpen from loaded readers and opens a sheet or explains in
 * the snack bar why it cannot. Most tests of TermSourcesSection put a CountingOpener in its place,
 * so that rows, focus and reloads can be checked without installed content. The last test joins
 * the section to the real entries again. Much of the work is asynchronous, so tests await tasks or
 * wait for a condition before they look at widgets.
 */
#include "app/app_scope.h"
#include "services/content/install/content_bundle_service.h"
#include "services/playback/playback_coordinator.h"
#include "services/readers/articles/dictionary_content_service.h"
#include "services/readers/guides/fia_content_service.h"
#include "services/readers/refresh/installed_content.h"
#include "services/speech/speech_services.h"
#include "support/app/test_app.h"
#include "support/content/fixture_content.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "utils/zip/zip_reader.h"
#include "views/key_terms/key_terms_context.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/lists/listing_tail.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/understand_terms/article_sheet.h"
#include "views/understand_terms/key_term_sheet.h"
#include "views/understand_terms/term_source_entry.h"

#include <QApplication>
#include <QPointer>
#include <gtest/gtest.h>

namespace orvel {
namespace {

class TermSourceEntryTest : public testing::Test {
protected:
    test::TestApp app;
    /// The glossary's sheets open the entries of their sources through it.
    TermSourceEntries& entries = *app.context().termSources;
};

TEST_F(TermSourceEntryTest, KindsWithoutAnEntryNeverOpen) {
    // The answer has three states, and an empty optional is not equal to false. These sources must
    // get a definite no, even before any test step has loaded a reader.
    const std::pair<TermSourcePointer, std::optional<bool>> cases[] = {
        {TermSourcePointer(DeliveryTermSource{.deliveryCode = u"d1"_s}), false},
        {TermSourcePointer(ArticleTermSource{.resourceCode = u"lexicon"_s, .contentId = 4}), false},
        {TermSourcePointer(OpaqueTermSource{}), false},
    };
    for (const auto& [source, expected] : cases) {
        EXPECT_EQ(entries.canOpen(source), expected) << source.toJson().dump();
        // The second argument is the object on whose behalf the entry opens. The entries outlive
        // the call, so they can stand in for a view here.
        EXPECT_EQ(test::await(entries.showTermSourceEntry(source, &entries)), false);
    }
}

TEST_F(TermSourceEntryTest, ASourceThatTheLoadDoesNotFindIsExplained) {
    const TermSourcePointer term(FiaTermSource{.language = u"eng"_s, .name = u"Shiloh"_s});
    const TermSourcePointer article(
        ArticleTermSource{.resourceCode = u"dictionary"_s, .contentId = 12, .language = u"eng"_s});
    for (const TermSourcePointer& source : {term, article}) {
        test::await(entries.openOrExplain(source, &entries));
        EXPECT_EQ(app.snackBarText(), app.l10n().projectKeyTermSourceUnavailable());
        // Loaded now, and still without it: the row is muted.
        EXPECT_EQ(entries.canOpen(source), false);
        // Without this the first source's message would still be there to satisfy the check for
        // the second.
        app.context().ui.snackBars.clear();
    }
}

TEST_F(TermSourceEntryTest, AnInstalledArticleOpensInTheSheetOfItsKind) {
    // The bundle is unpacked by hand into the support folder, without the bundle service, so the
    // readers have to be loaded explicitly afterwards.
    const QString folder = app.profile.supportPath(u"content_bundles/ofxdict/eng/0"_s);
    ZipReader zip(test::fixtureBundle(u"ofxdict-eng-0"_s));
    for (const ZipEntry& entry : zip.entries()) {
        // Folder entries hold no data to write.
        if (entry.isFile) {
            test::makeFile(folder + u'/' + entry.name, zip.read(entry, entry.size));
        }
    }
    // canOpen answers at once and does not wait for a load, so the readers must be ready before it
    // is asked.
    test::await(entries.loadReaders());
    const TermSourcePointer river(
        ArticleTermSource{.resourceCode = u"dictionary"_s, .contentId = 201, .language = u"eng"_s});
    // Under another kind's code, the same article is not found.
    const TermSourcePointer asWords(ArticleTermSource{
        .resourceCode = u"translation_words"_s, .contentId = 201, .language = u"eng"_s});
    EXPECT_EQ(entries.canOpen(river), true);
    EXPECT_EQ(entries.canOpen(asWords), false);

    // The task is kept and not awaited here, because it finishes only after the sheet is
    // dismissed. Awaiting it now would wait for a dismissal that comes further down.
    QCoro::Task<std::optional<bool>> shown = entries.showTermSourceEntry(river, &entries);
    ASSERT_TRUE(test::waitUntil([&] { return !app->all<DictionaryEntrySheet>().isEmpty(); }));
    DictionaryEntrySheet& sheet = *app->all<DictionaryEntrySheet>().front();
    EXPECT_EQ(sheet.currentArticle().title, u"River"_s);
    EXPECT_TRUE(app->shows(app.l10n().projectKeyTermSeedAdd(1)));
    sheet.dismiss();
    // The result arrives once the sheet is gone, and true says that the entry was shown.
    EXPECT_EQ(test::await(std::move(shown)), true);
}

TEST_F(TermSourceEntryTest, NothingOpensOnceTheViewThatAskedHasClosed) {
    // The guide is installed, so a missing entry cannot be the reason that nothing opens.
    ASSERT_TRUE(test::await(app.context().keyTerms.makeBundles()->importContentBundle(
        test::fixtureBundle(u"ofxguide-eng-41"_s))));
    FiaContentService& guides = app.context().content.guides;
    // Loaded in another language, the guides load again for the term's.
    test::await(guides.initialize(u"fra"_s));
    // A bare QObject plays the view that asks, so that its lifetime can be ended at a chosen
    // moment.
    auto asker = std::make_unique<QObject>();
    QCoro::Task<> opening = entries.openOrExplain(
        TermSourcePointer(FiaTermSource{.language = u"eng"_s, .name = u"repent"_s}), asker.get());
    // The opening has begun but is still waiting for the guides. Destroying the asker now has to
    // end it with Cancelled.
    asker.reset();
    EXPECT_THROW(test::await(std::move(opening)), Cancelled);
    // Gives a sheet or a message that was still on its way the chance to appear before both are
    // ruled out.
    app->settle();
    EXPECT_TRUE(app->all<FiaKeyTermSheet>().isEmpty());
    EXPECT_TRUE(app.snackBarText().isEmpty());
}

// Stands in for the real entries and records what the section asks of it. Unless keepsEntries is
// set, the first opening also makes every source unopenable, as if its content had gone in the
// meantime.
class CountingOpener final : public TermSourceOpener {
public:
    [[nodiscard]] std::optional<bool> canOpen(const TermSourcePointer& source) const override {
        // Only guide terms can open, and only until removed is set. The answer is never empty, so
        // rows do not have to wait for a load.
        return source.as<FiaTermSource>() && !removed;
    }
    [[nodiscard]] QCoro::Task<> openOrExplain(TermSourcePointer source, const QObject*) override {
        opened.append(source);
        // Set before the coroutine returns, so a section that asks again after the opening already
        // gets the new answer.
        removed = !keepsEntries;
        co_return;
    }
    [[nodiscard]] QCoro::Task<> loadReaders() override {
        ++loads;
        co_return;
    }

    QList<TermSourcePointer> opened;
    bool removed = false;
    bool keepsEntries = false;
    int loads = 0;
};

TEST_F(TermSourceEntryTest, OnlyOpenableSourcesAreTappedAndTheRowFollowsWhatIsInstalled) {
    CountingOpener opener;
    auto* section = new TermSourcesSection(&opener);
    app.show(section);
    const TermSourcePointer guide(FiaTermSource{.language = u"eng"_s, .name = u"grace"_s});
    // The delivery source is there to be listed without being tappable: two sources, one Tappable.
    section->setSources({guide, TermSourcePointer(DeliveryTermSource{})}, app.l10n());
    app->settle();
    // Settles before it counts, so that a rebuild still under way does not distort the number.
    const auto tappables = [&] {
        app->settle();
        return section->findChildren<Tappable*>().size();
    };
    ASSERT_EQ(tappables(), 1);
    app->click(*section->findChild<Tappable*>());
    ASSERT_TRUE(test::waitUntil([&] { return opener.opened.size() == 1; }));
    EXPECT_EQ(opener.opened.first(), guide);
    // The opener now refuses the guide, and the section has followed without a new call to
    // setSources.
    EXPECT_EQ(tappables(), 0);
    // Asking again after the tap does not load the readers a second time.
    EXPECT_EQ(opener.loads, 1);
}

// Two terms of one glossary folded into one keep both their imported sources, which say the same
// and open nothing: the term lists it once.
TEST_F(TermSourceEntryTest, ListsTheImportedTermsOfTermsFoldedTogetherOnce) {
    CountingOpener opener;
    auto* section = new TermSourcesSection(&opener);
    app.show(section);
    const TermSourcePointer guide(FiaTermSource{.language = u"eng"_s, .name = u"grace"_s});
    // The three delivery sources differ in delivery or term code but read the same, so one row
    // stands for them, at the place of the first.
    section->setSources({TermSourcePointer(DeliveryTermSource{u"d1"_s, u"t1"_s}), guide,
                         TermSourcePointer(DeliveryTermSource{u"d1"_s, u"t2"_s}),
                         TermSourcePointer(DeliveryTermSource{u"d2"_s, u"t1"_s})},
                        app.l10n());
    app->settle();
    QStringList shown;
    for (const Label* text : section->findChildren<Label*>()) {
        // Labels that the section keeps hidden do not count as listed.
        if (text->isVisibleTo(section)) {
            shown.append(text->text());
        }
    }
    EXPECT_EQ(shown, (QStringList{app.l10n().projectKeyTermSourcesSection(),
                                  app.l10n().projectKeyTermSourceDelivery(),
                                  app.l10n().keyTermsType() + u" · grace"_s}));
}

TEST_F(TermSourceEntryTest, TheKeyboardStaysOnASourceOnceItsEntryHasClosed) {
    CountingOpener opener;
    // The source stays openable after the tap, so its row has no reason to change and can keep the
    // focus.
    opener.keepsEntries = true;
    auto* section = new TermSourcesSection(&opener);
    app.show(section);
    section->setSources(
        {TermSourcePointer(FiaTermSource{.language = u"eng"_s, .name = u"grace"_s})}, app.l10n());
    app->settle();
    // A QPointer turns null when its widget is destroyed, which tells a kept row from one made
    // anew.
    QPointer<Tappable> row = section->findChild<Tappable*>();
    ASSERT_TRUE(row);
    row->setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return opener.opened.size() == 1; }));
    app->settle();
    ASSERT_TRUE(row) << "the row was made anew, and the focus went with the old one";
    EXPECT_TRUE(row->hasFocus());
}

// A term received from another install may name any number of sources.
TEST_F(TermSourceEntryTest, ThousandsOfSourcesMakeRowsAsTheKeyboardReachesThem) {
    CountingOpener opener;
    opener.keepsEntries = true;
    auto* section = new TermSourcesSection(&opener);
    app.show(section);
    QList<TermSourcePointer> sources;
    // Numbered from 0, so the last source is "word 2999".
    for (int index = 0; index < 3'000; ++index) {
        sources.append(FiaTermSource{.language = u"eng"_s, .name = u"word %1"_s.arg(index)});
    }
    section->setSources(sources, app.l10n());
    const auto rows = [&] {
        app->settle();
        return section->findChildren<Tappable*>();
    };
    // Only the first batch is made at the start, however many sources there are.
    EXPECT_EQ(rows().size(), rowsListedPerTurn);

    // Shift+Tab from below the section comes to its last source, as it would to a list of all.
    const QList<QWidget*> widgets = section->findChildren<QWidget*>();
    // The tail stands for the rows not yet made. Giving it the focus with the Backtab reason
    // imitates Shift+Tab from below.
    const auto tail = std::ranges::find_if(
        widgets, [](QWidget* widget) { return dynamic_cast<ListingTail*>(widget) != nullptr; });
    ASSERT_NE(tail, widgets.end());
    (*tail)->setFocus(Qt::BacktabFocusReason);
    ASSERT_TRUE(test::waitUntil([&] {
        const QWidget* focused = QApplication::focusWidget();
        return focused && focused->accessibleName().endsWith(u"word 2999"_s);
    }));
    // Reaching the last source has made all the rows before it as well.
    EXPECT_EQ(rows().size(), sources.size());
    app->press(Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return opener.opened.size() == 1; }));
    EXPECT_EQ(opener.opened.first(), sources.last());
}

TEST_F(TermSourceEntryTest, ListedSourcesLoadTheirReadersAndMuteWhatTheyLack) {
    const TermSourcePointer missing(FiaTermSource{.language = u"eng"_s, .name = u"Shiloh"_s});
    auto* section = new TermSourcesSection(&entries);
    app.show(section);
    section->setSources({missing}, app.l10n());
    // The test never asks for a load itself: listing the sources has to start it.
    ASSERT_TRUE(test::waitUntil([&] { return app.context().content.guides.isLoaded(); }));
    app->settle();
    // A source that the loaded guides lack keeps no Tappable.
    EXPECT_TRUE(section->findChildren<Tappable*>().isEmpty());
}

} // namespace
} // namespace orvel
