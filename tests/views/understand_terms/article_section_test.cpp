#include "app/app_scope.h"
#include "support/app/test_app.h"
#include "utils/literals.h"
#include "views/kit/controls/chip.h"
#include "views/understand/credit_line.h"
#include "views/understand_terms/article_section.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

DictionaryEntry titled(qint64 id, const QString& title, const QString& language) {
    return {.contentId = id, .title = title, .language = language, .content = u"<p>x</p>"_s};
}

template <typename T>
int shown(const test::TestApp& app, const QWidget& root) {
    app->settle();
    const auto found = root.findChildren<T*>();
    return int(std::ranges::count_if(found, [&](T* child) { return !child->isHidden(); }));
}

TEST(ArticleSection, StartsFoldedAndCreditsOnlyWhileALanguageIsOpen) {
    test::TestApp app;
    struct Presses final : ArticleSectionActions {
        void openArticles(ArticleKind, const QList<DictionaryEntry>& articles, int index) override {
            opened.append({index, articles[index].title});
        }
        void openArticleLicense(ArticleKind) override {}
        QList<std::pair<int, QString>> opened;
    } presses;
    const QList<std::pair<int, QString>>& opened = presses.opened;
    auto* section = new ArticleSection(app.context().ui, ArticleKind::translationWords, presses);
    app.show(section);
    section->setUiLanguage(u"fr"_s);
    section->setArticles({titled(1, u"grace"_s, u"eng"_s), titled(2, u"grâce"_s, u"fra"_s),
                          titled(3, u"foi"_s, u"fra"_s), titled(4, u"gracia"_s, u"spa"_s)});
    // The interface's content language first, the others by code.
    EXPECT_EQ(section->languages(), (QStringList{u"fra"_s, u"eng"_s, u"spa"_s}));
    EXPECT_EQ(shown<Chip>(app, *section), 0);
    EXPECT_FALSE(section->showsCredit());
    EXPECT_EQ(shown<CreditLine>(app, *section), 0);

    section->setCollapsed(u"fra"_s, false);
    ASSERT_EQ(shown<Chip>(app, *section), 2);
    ASSERT_EQ(shown<CreditLine>(app, *section), 1);
    EXPECT_EQ(section->findChild<CreditLine*>()->text(), u"© Qv · CC BY-SA 4.0"_s);
    app->click(*section->findChildren<Chip*>().at(1));
    EXPECT_EQ(opened, (QList<std::pair<int, QString>>{{1, u"foi"_s}}));

    section->setCollapsed(u"fra"_s, true);
    EXPECT_EQ(shown<CreditLine>(app, *section), 0);
}

} // namespace
} // namespace orvel
