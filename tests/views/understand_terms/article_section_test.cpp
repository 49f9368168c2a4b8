/*
 * Drives an ArticleSection inside a running test app and checks what a person would see of it: how
 * articles are grouped by language, what unfolding a language brings up and which article a chip
 * opens. Each test shows a section, fills it with setArticles and unfolds a language with
 * setCollapsed, with a local ArticleSectionActions to receive its calls. A row makes its chips in
 * portions as it is scrolled or tabbed through, so the last two tests compare madeChips() with the
 * number of articles. Pending work has to settle before widgets are counted.
 */
#include "app/app_scope.h"
#include "support/app/test_app.h"
#include "support/window_beat.h"
#include "utils/literals.h"
#include "views/kit/controls/chip.h"
#include "views/kit/layout/fades.h"
#include "views/understand/credit_line.h"
#include "views/understand_terms/article_section.h"

#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace orvel {
namespace {

DictionaryEntry titled(qint64 id, const QString& title, const QString& language) {
    return {.contentId = id, .title = title, .language = language, .content = u"<p>x</p>"_s};
}

// Counts the T descendants of root, at any depth, that are not explicitly hidden. isHidden() is
// not the opposite of isVisible(): a child that is out of sight only because its parent is hidden
// still counts.
template <typename T>
int shown(const test::TestApp& app, const QWidget& root) {
    app->settle();
    const auto found = root.findChildren<T*>();
    return int(std::ranges::count_if(found, [&](T* child) { return !child->isHidden(); }));
}

TEST(ArticleSection, StartsFoldedAndCreditsOnlyWhileALanguageIsOpen) {
    test::TestApp app;
    struct Presses final : ArticleSectionActions {
        // Keeps the title found at the index as well as the index, so a check tells both which
        // list was passed and the place in it.
        void openArticles(ArticleKind, const QList<DictionaryEntry>& articles, int index) override {
            opened.append({index, articles[index].title});
        }
        void openArticleLicense(ArticleKind) override {}
        QList<std::pair<int, QString>> opened;
    } presses;
    const QList<std::pair<int, QString>>& opened = presses.opened;
    auto* section = new ArticleSection(app.context().ui, ArticleKind::translationWords, presses);
    app.show(section);
    // The interface language has a two-letter code and the articles three-letter ones, so fr has
    // to be matched to fra. Ordered by code alone, eng would come first.
    section->setUiLanguage(u"fr"_s);
    section->setArticles({titled(1, u"grace"_s, u"eng"_s), titled(2, u"grâce"_s, u"fra"_s),
                          titled(3, u"foi"_s, u"fra"_s), titled(4, u"gracia"_s, u"spa"_s)});
    // The interface's content language first, the others by code.
    EXPECT_EQ(section->languages(), (QStringList{u"fra"_s, u"eng"_s, u"spa"_s}));
    EXPECT_EQ(shown<Chip>(app, *section), 0);
    EXPECT_FALSE(section->showsCredit());
    EXPECT_EQ(shown<CreditLine>(app, *section), 0);

    section->setCollapsed(u"fra"_s, false);
    // Two of the four articles are French, so unfolding fra alone gives two chips and one credit
    // line.
    ASSERT_EQ(shown<Chip>(app, *section), 2);
    ASSERT_EQ(shown<CreditLine>(app, *section), 1);
    EXPECT_EQ(section->findChild<CreditLine*>()->text(), u"© Qv · CC BY-SA 4.0"_s);
    // The index reported is a place in the list passed to openArticles, not in the one given to
    // setArticles, where 1 would be grâce.
    app->click(*section->findChildren<Chip*>().at(1));
    EXPECT_EQ(opened, (QList<std::pair<int, QString>>{{1, u"foi"_s}}));

    section->setCollapsed(u"fra"_s, true);
    EXPECT_EQ(shown<CreditLine>(app, *section), 0);
}

// Installed content is written elsewhere: no override of a title turns its chip around, and a title
// of megabytes shows as a name's start.
TEST(ArticleSection, ShowsTitlesWithoutTheirOverrides) {
    test::TestApp app;
    struct : ArticleSectionActions {
        void openArticles(ArticleKind, const QList<DictionaryEntry>&, int) override {}
        void openArticleLicense(ArticleKind) override {}
    } presses;
    auto* section = new ArticleSection(app.context().ui, ArticleKind::dictionary, presses);
    app.show(section);
    // U+202E is the right-to-left override, which would draw "ecarg" as "grace". The other title
    // is five characters repeated 400,000 times, two million in all.
    section->setArticles(
        {titled(1, u"\u202Eecarg"_s, u"eng"_s), titled(2, u"Zone "_s.repeated(400'000), u"eng"_s)});
    section->setCollapsed(u"eng"_s, false);
    ASSERT_EQ(shown<Chip>(app, *section), 2);
    QStringList texts;
    for (const Chip* chip : section->findChildren<Chip*>()) {
        texts.append(chip->text());
    }
    // Sorting frees the checks from the order of the chips. Strings compare by code unit, so the
    // capital Z comes before the small e.
    texts.sort();
    EXPECT_TRUE(texts[0].startsWith(u"Zone Zone"_s));
    EXPECT_LT(texts[0].size(), 1'000);
    EXPECT_EQ(texts[1], u"ecarg"_s);
}

TEST(ArticleSection, OpensThousandsOfArticlesWithoutHoldingTheWindow) {
    test::TestApp app;
    struct Presses final : ArticleSectionActions {
        void openArticles(ArticleKind, const QList<DictionaryEntry>& articles, int index) override {
            opened = articles[index].title;
        }
        void openArticleLicense(ArticleKind) override {}
        QString opened;
    } presses;
    constexpr int count = 3001;
    QList<DictionaryEntry> articles;
    for (int index = 0; index < count; ++index) {
        articles.append(titled(index, u"word %1"_s.arg(index), u"eng"_s));
    }
    auto* section = new ArticleSection(app.context().ui, ArticleKind::translationWords, presses);
    app.show(section);
    section->setArticles(articles);

    // The beat starts after the articles are set, so only the unfolding and the settling are
    // timed.
    test::WindowBeat beat;
    section->setCollapsed(u"eng"_s, false);
    app->settle();
    beat.stop();
    // A widget for each of three thousand chips, each shown chip laying the row out again, held
    // the window for a third of a second.
    EXPECT_LT(beat.longestPause(), 200);
    auto* row = section->findChild<FadingChipRow*>();
    ASSERT_NE(row, nullptr);
    EXPECT_LT(row->madeChips(), 200);
    EXPECT_EQ(row->findChildren<Chip*>().size(), row->madeChips());

    // Scrolling on reaches every chip, in order, and the last opens the last article.
    QScrollBar& bar = *row->horizontalScrollBar();
    // Chips made at the end of the row lengthen it, so the maximum is read anew on each pass. The
    // assertion in the loop ends the test if scrolling stops adding chips, where the loop would
    // otherwise never finish.
    while (row->madeChips() < count) {
        const int before = row->madeChips();
        bar.setValue(bar.maximum());
        app->settle();
        ASSERT_GT(row->madeChips(), before);
    }
    const QList<Chip*> chips = row->findChildren<Chip*>();
    ASSERT_EQ(chips.size(), count);
    app->click(*chips.last());
    EXPECT_EQ(presses.opened, u"word 3000"_s);
}

TEST(ArticleSection, TheKeyboardReachesChipsNotMadeYet) {
    test::TestApp app;
    struct Presses final : ArticleSectionActions {
        void openArticles(ArticleKind, const QList<DictionaryEntry>&, int) override {}
        void openArticleLicense(ArticleKind) override {}
    } presses;
    QList<DictionaryEntry> articles;
    for (int index = 0; index < 400; ++index) {
        articles.append(titled(index, u"word %1"_s.arg(index), u"eng"_s));
    }
    auto* section = new ArticleSection(app.context().ui, ArticleKind::translationWords, presses);
    app.show(section);
    section->setArticles(articles);
    section->setCollapsed(u"eng"_s, false);
    app->settle();
    auto* row = section->findChild<FadingChipRow*>();
    ASSERT_NE(row, nullptr);
    const int madeAtFirst = row->madeChips();
    ASSERT_LT(madeAtFirst, 400);

    section->findChildren<Chip*>().first()->setFocus(Qt::TabFocusReason);
    // Focus starts on word 0 and each Tab moves it one chip on. If 20 chips were made at first, 25
    // presses would end on word 25, which did not exist when the tabbing began.
    for (int step = 0; step < madeAtFirst + 5; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        app->settle();
    }
    const auto* focused = qobject_cast<Chip*>(QApplication::focusWidget());
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->text(), u"word %1"_s.arg(madeAtFirst + 5));
    // Numbering starts at zero, so reaching word n takes at least n + 1 chips.
    EXPECT_GT(row->madeChips(), madeAtFirst + 5);
}

} // namespace
} // namespace orvel
