/*
 * Pictures key terms and dictionary articles in two settings. The first scene builds the sections
 * and sheets itself from a few handwritten articles. The second unpacks fixture bundles into the
 * profile, opens the real study tab and works through it by clicks: a term is added to the
 * glossary, links between articles are followed and undone, and a passage is opened from an
 * article. Its steps form one chain, each starting from the screen that the last one left. Most
 * checks log a warning on failure and let the scene go on to its next picture.
 */
#include "app/app_scope.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "screens/understand/understand_screen.h"
#include "screens/understand/understand_view.h"
#include "screenshots/scene.h"
#include "screenshots/team_work.h"
#include "services/content/install/content_bundle_service.h"
#include "services/playback/playback_coordinator.h"
#include "services/readers/refresh/installed_content.h"
#include "services/resource_root/resource_storage_state.h"
#include "services/speech/speech_services.h"
#include "services/understand/understand_frame.h"
#include "support/content/fixture_content.h"
#include "support/records/builders.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "utils/zip/zip_reader.h"
#include "views/key_terms/project_key_term_seed_sheet.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/lists/list_view.h"
#include "views/kit/overlays/paged_sheet.h"
#include "views/speech/sentence_text.h"
#include "views/understand_terms/article_section.h"
#include "views/understand_terms/article_sheet.h"
#include "views/understand_terms/key_term_section.h"
#include "views/understand_terms/key_term_sheet.h"

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

namespace orvel::test {
namespace {

// Uses one number as both content id and reference id, and gives each article the same two
// passages. The passage button clicked in the first scene therefore carries a count of 2.
DictionaryEntry article(qint64 id, const QString& title, const QString& language,
                        const QString& body) {
    return {.contentId = id,
            .referenceId = id,
            .title = title,
            .language = language,
            .content = body,
            .passage = {{.startRef = u"41001001"_s, .endRef = u"41001008"_s},
                        {.startRef = u"43001019"_s, .endRef = u"43001028"_s}}};
}

// The resource id 2 in the link is the id of the article "repent" in the first scene's word list,
// so the link has an article to point to.
const QString baptismHtml =
    u"<h3>Baptism</h3><p>To baptize is to wash with water as a sign of turning to God. John "
    u"baptized people in the Jordan River (Mark 1:5) and told them to turn from their sins.</p>"
    u"<p>Later the followers of Jesus baptized those who believed, as a sign that they now "
    u"belonged to him. See also <span data-bnType=\"resourceReference\" data-resourceId=\"2\" "
    u"data-resourceType=\"QVTranslationWords\">repent</span>.</p>"_s;

/// The sections are pictured, not pressed.
struct Untapped final : KeyTermSectionActions, ArticleSectionActions {
    // One object serves both kinds of section. Taps on the sections open nothing, which is why the
    // first scene creates and shows its sheets directly.
    void openKeyTerms(const QList<KeyTermPage>&, int, bool) override {}
    void openArticles(ArticleKind, const QList<DictionaryEntry>&, int) override {}
    void openArticleLicense(ArticleKind) override {}
};

/// The key-term and article sections of the study tab by themselves, and their sheets.
const Scene terms("understand-terms", [](TestApp& app, const Shoot& shoot) {
    const AppScope& scope = app.context();
    PlaybackCoordinator coordinator;
    Untapped untapped;
    // The three English articles come first, so that mid(0, 3) picks them out without the French
    // one. Keep that order when adding words.
    const QList<DictionaryEntry> words{
        article(1, u"baptize"_s, u"eng"_s, baptismHtml),
        article(2, u"repent"_s, u"eng"_s,
                u"<p>To repent is to turn away from sin and back to God.</p>"_s),
        article(3, u"wilderness"_s, u"eng"_s, u"<p>A dry place where few people live.</p>"_s),
        article(4, u"baptiser"_s, u"fra"_s, u"<p>Laver avec de l'eau.</p>"_s)};

    auto* keyTerms = new KeyTermSection(scope.ui, scope.content.guides, untapped);
    FiaPericope mark{.id = u"mark-1"_s,
                     .language = u"eng"_s,
                     .title = u"Mark 1:1-8"_s,
                     .indexReference = u"41001001-41001008"_s,
                     .keyTerms = {u"Gospel"_s, u"Messiah"_s, u"prophet"_s, u"baptize"_s,
                                  u"wilderness"_s, u"Holy Spirit"_s}};
    keyTerms->setUiLanguage(scope.l10n().localeName());
    keyTerms->setPericopes({mark});
    auto* tw = new ArticleSection(scope.ui, ArticleKind::translationWords, untapped);
    tw->setUiLanguage(scope.l10n().localeName());
    tw->setArticles(words);
    // Opens the English group alone; the French one keeps its initial state.
    tw->setCollapsed(u"eng"_s, false);
    // Gets just the English articles and no opened group, in contrast to the section above it.
    auto* dictionary = new ArticleSection(scope.ui, ArticleKind::dictionary, untapped);
    dictionary->setArticles(words.mid(0, 3));
    auto* list = new ScrollColumn({.padding = {0, 8}, .spacing = 8, .maxWidth = readingWidth},
                                  {keyTerms, tw, dictionary});
    app.show(list);
    app->settle();
    shoot(u"understand-terms"_s);

    const TermSheetContext context{.tts = scope.speech.sharedRuntimeInstance(),
                                   .coordinator = coordinator,
                                   .hostOwnerId = u"understand:shared:1"_s};
    auto* articleSheet = new DictionaryEntrySheet(
        scope.ui, context,
        {.articles = words.mid(0, 3), .accent = articleAccent(ArticleKind::translationWords)});
    scope.ui.sheets.show(articleSheet);
    app->settle();
    shoot(u"understand-article-sheet"_s);
    app->click(app.l10n().projectKeyTermPassageCount(2));
    app->settle();
    shoot(u"understand-article-passages"_s);
    // Goes to "repent" by a direct call and waits for the change to finish, so the picture does
    // not catch the sheet halfway.
    await(articleSheet->follow(words[1]));
    app->settle();
    shoot(u"understand-article-followed"_s);
    // Two steps back are needed: the first undoes the followed article, the second closes the
    // sheet.
    app->goBack();
    app->goBack();
    app->settle();

    // The first term comes with a definition and the second with a bare name, so the two pages
    // show both cases.
    auto* termSheet = new FiaKeyTermSheet(
        scope.ui, context,
        {.terms = {{.enriched = FiaKeyTerm{.name = u"Messiah"_s,
                                           .language = u"eng"_s,
                                           .definitionHtml =
                                               u"<p>The Messiah is the one whom God promised to "
                                               u"send to save his people. The word means "
                                               u"“anointed one”.</p>"_s},
                    .name = u"Messiah"_s},
                   {.name = u"Gospel"_s}},
         .keyTermsInstalled = true});
    scope.ui.sheets.show(termSheet);
    app->settle();
    shoot(u"understand-key-term-sheet"_s);
    // Pages count from 0, so this is "Gospel", the term without a definition.
    await(termSheet->pages().goToPage(1));
    app->settle();
    shoot(u"understand-key-term-no-definition"_s);
    app->goBack();
    app->settle();

    // The task is kept and awaited only after the sheet has been closed. Awaiting it here would
    // hold up the scene, as nothing would be left to close the sheet. No source of installed
    // entries is passed, which leads to the message about missing resources.
    auto seeding = showProjectKeyTermSeedSheet(
        scope.keyTerms, {.projectId = app.state().projects().activeProjectId()});
    std::ignore = waitUntil([&] { return app->shows(app.l10n().projectKeyTermSeedNoResources()); });
    shoot(u"key-term-seed-sheet-empty"_s);
    app->goBack();
    await(std::move(seeding));
});

/// Turns the wheel over `widget` by `notches`, downwards for a negative number.
void wheel(QWidget& widget, int notches) {
    const QPointF at = QRectF(widget.rect()).center();
    // One notch is 120 units in Qt, so -2 notches give a vertical angle delta of -240. The pixel
    // delta stays empty, as with an ordinary mouse wheel.
    QWheelEvent event(at, widget.mapToGlobal(at), {},
                      {0, notches * QWheelEvent::DefaultDeltasPerStep}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers at once and does not take ownership, so an event on the stack is enough.
    QApplication::sendEvent(&widget, &event);
}

/// Clicks the link `label` in the text of an article sheet, once it is scrolled into view, and
/// gives the body's offset at that moment.
int clickLink(TestApp& app, DictionaryEntrySheet& sheet, const QString& label) {
    for (SentenceText* text : sheet.findChildren<SentenceText*>()) {
        // Counts the characters in the spans before the current one, which turns a span into a
        // position in the whole text. With spans of 4 and 6 characters, the second starts at 4.
        int at = 0;
        for (const SentenceSpan& span : text->spans()) {
            // The span must match the label exactly and react to taps, so the same word in plain
            // text is passed over. The first match is used.
            if (span.text == label && span.onTap) {
                // One character past the start of the link, so that the point lies within it and
                // not on its edge. The rectangle is in the text widget's own coordinates and still
                // holds after the body has scrolled.
                const QRect character = text->characterRect(at + 1);
                sheet.body().ensureVisible(
                    text->mapTo(sheet.body().widget(), character.center()).x(),
                    text->mapTo(sheet.body().widget(), character.center()).y());
                app->settle();
                // Read before the click, because the click changes the article and with it the
                // scroll position.
                const int offset = sheet.body().verticalScrollBar()->value();
                app->click(*text, character.center());
                return offset;
            }
            at += int(span.text.size());
        }
    }
    // Reached when no span matched. The result of -1 cannot be mistaken for a real offset, as the
    // body's offsets start at 0.
    qWarning() << "No link" << label << "in" << sheet.currentArticle().title;
    return -1;
}

// A separate coroutine that takes the pointer by value, so its own frame keeps the service alive
// until the listing is done. A coroutine lambda would keep its captures in the lambda object,
// which may be destroyed while the coroutine is suspended.
QCoro::Task<QList<CatalogEntry>> installedEntries(std::shared_ptr<ContentBundleService> bundles) {
    co_return co_await bundles->listInstalledEntries(false);
}

// Writes each file under the folder at its path within the archive. Directory entries are skipped,
// so an empty directory in the archive leaves no trace.
void extractBundle(const QString& zipPath, const QString& folder) {
    ZipReader reader(zipPath);
    for (const ZipEntry& entry : reader.entries()) {
        if (entry.isFile) {
            makeFile(folder + u'/' + entry.name, reader.read(entry, entry.size));
        }
    }
}

/// The same on the study tab, with the fixture's Bible, guide, notes and dictionary.
const Scene tab("understand-tab-terms", [](TestApp& app, const Shoot& shoot) {
    // The fixture's media addresses lead nowhere.
    app.network.setKinds({ConnectionKind::none});
    // Works on a copy, so the new type takes effect only through updateProject. The profile must
    // already have an active project.
    Project project = *app.state().projects().activeProject();
    project.projectType = ProjectType::ancient;
    app.state().projects().updateProject(project);
    const QString bundles = app.profile.supportPath(u"content_bundles"_s);
    // Each pair names a fixture archive and its place below the bundles folder: "ofxdict-eng-0"
    // goes to ofxdict/eng/0. The first pair spells out its type so that the others can be bare
    // braces.
    for (const auto& [id, folder] : {std::pair{u"ofxbible-eng-41"_s, u"ofxbible/eng/41"_s},
                                     {u"ofxguide-eng-41"_s, u"ofxguide/eng/41"_s},
                                     {u"ofxotn-eng-41"_s, u"ofxotn/eng/41"_s},
                                     {u"ofxdict-eng-0"_s, u"ofxdict/eng/0"_s}}) {
        extractBundle(fixtureBundle(id), bundles + u'/' + folder);
    }
    // The bundles were written straight to disk, so the change has to be announced. This comes
    // after the last one is unpacked and before the tab opens.
    app.context().resourceStorage.bumpContentBundlesDiskGeneration();
    app.state().selection().selectPericope(markOpening());
    app.state().settings().setTabIndex(tabIndex::understand);
    UnderstandView& view = app->find<UnderstandScreen>().view();
    UnderstandFrame& frame = view.frame();
    // Lets the first load finish before asking for a reload. The reload is started without being
    // awaited, so the next wait looks for its result, the dictionary's entries.
    std::ignore = waitUntil([&] { return !frame.isLoading(); });
    launch(frame.reloadServices());
    std::ignore = waitUntil([&] { return !frame.content().dictionaryEntries.isEmpty(); });
    app->settle();
    // Picks the second article section among the view's children, so it depends on the order in
    // which the tab creates them.
    auto* dictionary = view.findChildren<ArticleSection*>().at(1);
    dictionary->setCollapsed(u"eng"_s, false);
    // Runs for each size. The layouts are settled before the reveal, since the position to scroll
    // to depends on the heights above it, and a duration of 0 ms leaves no scrolling to wait for.
    const auto showTerms = [&] {
        app->settle();
        settleLayouts();
        view.scroller()->reveal(*view.findChild<KeyTermSection*>(), 0, 0ms);
        app->settle();
    };
    shoot(u"understand-tab-terms"_s, showTerms);

    app->click(u"messenger"_s);
    app->settle();
    shoot(u"understand-tab-key-term"_s);
    // One tap adds the term to the glossary, and the bookmark then says that it is there.
    app->click(app.l10n().projectKeyTermSeedAdd(1));
    if (!app->waitFor(app.l10n().projectKeyTermSeedAlreadyAdded())) {
        qWarning() << "The key term's bookmark did not turn into the added one";
    }
    shoot(u"understand-tab-key-term-added"_s);
    app->goBack();
    app->settle();
    app->click(u"River"_s);
    app->settle();
    shoot(u"understand-tab-article"_s);

    // With its text shown: scroll down, follow two links, and come back by the back button and
    // by Escape to where the first article was left.
    auto& sheet = app->find<DictionaryEntrySheet>();
    // The setting can only be toggled here, so it is tested first; a blind toggle would hide text
    // that is already shown.
    if (!app.state().settings().showPlaybackText(PlaybackTextContentType::dictionary)) {
        app.state().settings().toggleShowPlaybackText(PlaybackTextContentType::dictionary);
    }
    app->settle();
    QScrollBar& bar = *sheet.body().verticalScrollBar();
    wheel(*sheet.body().viewport(), -2);
    app->settle();
    const int offset = clickLink(app, sheet, u"Desert"_s);
    // Covers two cases: -1 when the link was not found and 0 when the wheel had no effect. At 0
    // the later check of the return position would prove nothing, as an article that reopens at
    // its top would pass too.
    if (offset <= 0) {
        qWarning() << "The first article did not scroll";
    }
    std::ignore = waitUntil([&] { return sheet.currentArticle().title == u"Desert"; });
    app->settle();
    shoot(u"understand-tab-article-followed"_s);
    // The link's wording and the article's title differ here: "roofs" leads to "Roof". The offset
    // is dropped, as the return check concerns the first article.
    clickLink(app, sheet, u"roofs"_s);
    std::ignore = waitUntil([&] { return sheet.currentArticle().title == u"Roof"; });
    // The history now runs from the first article through Desert to Roof. The button returns to
    // Desert, and goBack then returns to the first article. Waiting for the title in between keeps
    // the two steps apart.
    app->click(app->find(u"article-history-back"_s));
    std::ignore = waitUntil([&] { return sheet.currentArticle().title == u"Desert"; });
    app->goBack();
    // Both conditions are polled together, because the article can be back before its scroll
    // position is. An empty history shows that it is the first article again.
    if (!waitUntil([&] { return sheet.history().isEmpty() && bar.value() == offset; })) {
        qWarning() << "The first article came back at" << bar.value() << "instead of" << offset;
    }
    shoot(u"understand-tab-article-back"_s);

    // A passage that the article is about closes the sheet and becomes the chosen passage.
    app->click(app.l10n().projectKeyTermPassageCount(1));
    app->settle();
    shoot(u"understand-tab-article-passages"_s);
    // Searches the lists inside the sheet for the row of verses 4 to 5. Without a match it returns
    // a null list, and the click below is then left out.
    const auto passageRow = [&]() -> std::pair<ListView*, QModelIndex> {
        for (ListView* list : sheet.findChildren<ListView*>()) {
            for (int row = 0; row < list->model()->rowCount(); ++row) {
                // The book's name is in the interface's language, and the numbers are set apart
                // from it in a right-to-left one.
                const QModelIndex index = list->model()->index(row, 0);
                if (index.data().toString().contains(u"1:4–5")) {
                    return {list, index};
                }
            }
        }
        return {};
    };
    if (const auto [list, index] = passageRow(); list) {
        // visualRect is given in viewport coordinates, so the click goes to the viewport and not
        // to the list.
        app->click(*list->viewport(), list->visualRect(index).center());
    }
    // Asks the app which sheets are open and does not touch the earlier reference, which may no
    // longer be valid once the sheet closes. The row's 1:4–5 corresponds to 41001004-41001005 in
    // the selection.
    if (!waitUntil([&] { return app->all<DictionaryEntrySheet>().isEmpty(); }) ||
        app.state().selection().selectedPericope()->indexReference != u"41001004-41001005") {
        qWarning() << "The article's passage did not open";
    }
    app->settle();
    shoot(u"understand-tab-occurrence-opened"_s);

    // The terms that the installed guide and dictionary offer to the glossary.
    const std::shared_ptr<ContentBundleService> installed = app.context().keyTerms.makeBundles();
    // The callback holds its own copy of the service pointer, so the service lasts as long as the
    // sheet may ask for entries. With entries to offer, the sheet shows its filter field, and that
    // is what the next wait looks for.
    auto seeding = showProjectKeyTermSeedSheet(
        app.context().keyTerms,
        {.listInstalledEntries = [installed] { return installedEntries(installed); },
         .projectId = app.state().projects().activeProjectId()});
    std::ignore = waitUntil([&] { return app->shows(app.l10n().projectKeyTermSeedFilterHint()); });
    shoot(u"key-term-seed-sheet"_s);
    app->goBack();
    await(std::move(seeding));
});

} // namespace
} // namespace orvel::test
