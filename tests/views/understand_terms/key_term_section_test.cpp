/*
 * Checks that a KeyTermSection shows a term once per language and that folding a language's group
 * from the keyboard leaves the focus on its header. The section is shown in a TestApp, given
 * pericopes in two languages, driven with key presses, and read back through its child widgets.
 */
#include "app/app_scope.h"
#include "services/readers/refresh/installed_content.h"
#include "support/app/test_app.h"
#include "utils/literals.h"
#include "views/kit/controls/chip.h"
#include "views/kit/controls/section_header.h"
#include "views/understand_terms/key_term_section.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace orvel {
namespace {

struct Ignored final : KeyTermSectionActions {
    void openKeyTerms(const QList<KeyTermPage>&, int, bool) override {}
};

FiaPericope listing(const QString& language, const QStringList& terms) {
    FiaPericope pericope;
    pericope.language = language;
    pericope.keyTerms = terms;
    return pericope;
}

TEST(KeyTermSection, AHeaderKeepsTheKeyboardAsItFolds) {
    test::TestApp app;
    Ignored ignored;
    auto* section = new KeyTermSection(app.context().ui, app.context().content.guides, ignored);
    app.show(section);
    section->setUiLanguage(u"en"_s);
    section->setPericopes({listing(u"eng"_s, {u"repent"_s, u" Repent "_s, u"baptism"_s}),
                           listing(u"fra"_s, {u"repentance"_s})});
    app->settle();
    const auto headers = section->findChildren<SectionHeader*>();
    ASSERT_EQ(headers.size(), 2);
    QWidget* first = headers.at(0);
    first->setFocus(Qt::TabFocusReason);
    for (const bool folds : {true, false}) {
        app->press(Qt::Key_Space);
        app->settle();
        EXPECT_EQ(section->isCollapsed(u"eng"_s), folds);
        EXPECT_EQ(QApplication::focusWidget(), first) << "the header that was pressed";
    }
    const auto chips = section->findChildren<Chip*>();
    // Two chips for eng, because the second spelling of repent differs only in case and outer
    // spaces, and one for fra make 3. The second Space has unfolded eng again; folded, its chips
    // would not count as visible.
    EXPECT_EQ(std::ranges::count_if(chips, [](Chip* chip) { return chip->isVisible(); }), 3)
        << "each term once in each language";
}

} // namespace
} // namespace orvel
