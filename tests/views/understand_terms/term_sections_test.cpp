/*
 * Tests the sections that list key terms and articles as chips grouped by language. A section is
 * built with callbacks that do nothing, shown in a TestApp and filled through its setters, then
 * examined through its headers and chips. Together the tests cover keyboard focus while a group
 * folds, the cleaning and shortening of names that come from a guide, and the making of chips for
 * a very long list.
 */
#include "app/app_scope.h"
#include "services/readers/refresh/installed_content.h"
#include "support/app/test_app.h"
#include "support/ui/chip_rows.h"
#include "utils/literals.h"
#include "views/kit/controls/chip.h"
#include "views/kit/controls/section_header.h"
#include "views/understand_terms/article_section.h"
#include "views/understand_terms/key_term_section.h"

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

namespace orvel {
namespace {

// Serves both kinds of section with one object. The sections are handed a reference to it, so each
// test declares it before it makes them.
struct Ignored final : KeyTermSectionActions, ArticleSectionActions {
    void openKeyTerms(const QList<KeyTermPage>&, int, bool) override {}
    void openArticles(ArticleKind, const QList<DictionaryEntry>&, int) override {}
    void openArticleLicense(ArticleKind) override {}
};

FiaPericope listing(const QString& language, const QStringList& terms) {
    FiaPericope pericope;
    pericope.language = language;
    pericope.keyTerms = terms;
    return pericope;
}

DictionaryEntry article(qint64 id, const QString& title, const QString& language) {
    return {.contentId = id, .title = title, .language = language, .content = u"<p>x</p>"_s};
}

// The second language's header is pressed twice: it opens (or folds) and comes back, and the
// keyboard stays on it, so that the next Tab goes on to its chips.
TEST(TermSections, AHeaderKeepsTheKeyboardAsItFolds) {
    test::TestApp app;
    Ignored ignored;
    const AppScope& scope = app.context();
    // Holds functions and not widgets, so each section is made only when the loop reaches it and
    // is shown straight away.
    const std::pair<const char*, std::function<QWidget*()>> sections[] = {
        {"key terms",
         [&]() -> QWidget* {
             auto* section = new KeyTermSection(scope.ui, scope.content.guides, ignored);
             section->setUiLanguage(u"en"_s);
             section->setPericopes({listing(u"eng"_s, {u"repent"_s, u" Repent "_s, u"baptism"_s}),
                                    listing(u"fra"_s, {u"repentance"_s})});
             return section;
         }},
        {"articles",
         [&]() -> QWidget* {
             auto* section = new ArticleSection(scope.ui, ArticleKind::dictionary, ignored);
             section->setUiLanguage(u"en"_s);
             section->setArticles(
                 {article(1, u"River"_s, u"eng"_s), article(2, u"Fleuve"_s, u"fra"_s)});
             return section;
         }},
    };
    for (const auto& [what, make] : sections) {
        QWidget& section = app.show(make());
        app->settle();
        const auto headers = section.findChildren<SectionHeader*>();
        ASSERT_EQ(headers.size(), 2) << what;
        // A QPointer turns null if the header is destroyed. A section that rebuilt its headers on
        // a key press would then fail the check below, where a plain pointer would be left
        // dangling.
        const QPointer<SectionHeader> second = headers.at(1);
        second->setFocus(Qt::TabFocusReason);
        // The starting state is read and not assumed, so the same loop works for a group that
        // starts open and one that starts folded.
        const bool collapsed = second->isCollapsed();
        for (const bool flips : {true, false}) {
            app->press(Qt::Key_Space);
            app->settle();
            ASSERT_FALSE(second.isNull()) << what << ": the header pressed stays";
            // The first press must give the opposite of the starting state and the second must
            // restore it. From open (false) the values are true, then false; from folded (true)
            // they are false, then true.
            EXPECT_EQ(second->isCollapsed(), flips != collapsed) << what;
            EXPECT_EQ(QApplication::focusWidget(), second.data()) << what;
        }
    }
}

// A guide is written elsewhere: no override in a term's name turns its chip around, and a name of
// megabytes shows as its start.
TEST(TermSections, ShowsTermNamesWithoutTheirOverrides) {
    test::TestApp app;
    Ignored ignored;
    const AppScope& scope = app.context();
    auto* section = new KeyTermSection(scope.ui, scope.content.guides, ignored);
    section->setUiLanguage(u"en"_s);
    app.show(section);
    // U+202E makes the text after it run from right to left, so "ecarg" would be displayed as
    // "grace". The second name is 5 characters repeated 400,000 times, or 2,000,000 in all.
    section->setPericopes({listing(u"eng"_s, {u"\u202Eecarg"_s, u"Zone "_s.repeated(400'000)})});
    app->settle();
    QStringList texts;
    for (const Chip* chip : section->findChildren<Chip*>()) {
        texts.append(chip->text());
    }
    // Puts the texts in a known order whatever order the chips were found in: a capital Z sorts
    // before a small e, so the long name comes first.
    texts.sort();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].startsWith(u"Zone Zone"_s));
    EXPECT_LT(texts[0].size(), 1'000);
    // The letters keep their stored order and only the override is gone.
    EXPECT_EQ(texts[1], u"ecarg"_s);
}

TEST(TermSections, AGuideOfThousandsOfTermsOpensWithoutHoldingTheWindow) {
    test::TestApp app;
    Ignored ignored;
    const AppScope& scope = app.context();
    constexpr int count = 3001;
    QStringList terms;
    for (int index = 0; index < count; ++index) {
        terms.append(u"term %1"_s.arg(index));
    }
    auto* section = new KeyTermSection(scope.ui, scope.content.guides, ignored);
    section->setUiLanguage(u"en"_s);
    app.show(section);

    // A widget for each of three thousand chips held the window for most of a second.
    test::expectChipsMadeOnlyAsTheyShow(
        app.driver(), *section, [&] { section->setPericopes({listing(u"eng"_s, terms)}); },
        u"term 0"_s);
}

} // namespace
} // namespace orvel
