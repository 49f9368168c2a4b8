/*
 * Opens small sheets and dialogs one after another over a single running app, once in English and
 * once in Arabic, and expects a keyboard and screen reader check of each to come back empty. A
 * table pairs a label for failure messages with the call that opens one layer. The loop opens it,
 * lets the app settle, reads the faults and goes back until as many layers are open as before the
 * table began. Entries share the app, so a sheet left open would be read in place of the next one.
 */
#include "screen_reader.h"

#include "app/app_scope.h"
#include "l10n/app_localizations.h"
#include "providers/projects/project_store.h"
#include "screens/get_content/content_scope_pickers.h"
#include "screens/projects/project_name_sheets.h"
#include "screens/share/tool_import_dialogs.h"
#include "support/app/test_app.h"
#include "utils/literals.h"
#include "views/kit/overlays/dialogs.h"
#include "views/kit/overlays/layer_stack.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace orvel {
namespace {

class ScreenReaderOnASheet : public testing::TestWithParam<QString> {};

TEST_P(ScreenReaderOnASheet, NamesAndReachesEveryControlOfTheSmallerSheetsAndDialogs) {
    test::TestApp app({.language = GetParam()});
    const AppLocalizations& l10n = app.l10n();
    const Ui& ui = app.context().ui;
    const QList<ContentScopeChoice> languages{
        {.key = u"language:en"_s, .label = u"English"_s, .count = 3, .code = u"en"_s},
        {.key = u"language:fr"_s, .label = u"Français"_s, .count = 2, .code = u"fr"_s}};
    const QList<ContentScopeChoice> books{
        {.key = u"all-books"_s, .label = l10n.allBooksAction(), .count = 5, .selected = true},
        {.key = u"book:1"_s, .label = u"Genesis"_s, .count = 2},
        {.key = u"book:2"_s, .label = u"Exodus"_s, .count = 3}};
    // These hold the tasks for the whole test, instead of letting each end with the lambda that
    // opened its dialog. Declared after the app, they are destroyed before it.
    std::vector<QCoro::Task<>> dialogs;
    std::vector<QCoro::Task<bool>> confirms;
    const std::pair<std::string_view, std::function<void()>> sheets[] = {
        {"a destructive confirmation",
         [&] {
             confirms.push_back(showDestructiveConfirm(ui, l10n.deleteProject(), u"Sure?"_s,
                                                       l10n.deletePermanentlyTooltip()));
         }},
        {"a notice", [&] { dialogs.push_back(showNotice(ui, u"Done"_s, u"All is well"_s)); }},
        {"the interface languages", [&] { app->click(l10n.changeLanguageTooltip()); }},
        {"the content languages",
         [&] {
             showContentLanguageSheet(ui, {.key = u"all-languages"_s, .label = u"All"_s}, languages,
                                      u"Language"_s, [](auto) {});
         }},
        {"the content books", [&] { showContentBookSheet(ui, books, u"Book"_s, [](auto&) {}); }},
        {"already imported",
         [&] { dialogs.push_back(showAlreadyImportedDialog(ui, u"Already here"_s)); }},
        {"renaming a project",
         [&] {
             showRenameProjectSheet(app.context().projects,
                                    *app.state().projects().activeProject());
         }},
    };
    // The layers that are there before anything opens, and so the count that each entry has to
    // come back to.
    const qsizetype under = layersOf(app).all().size();
    for (const auto& [name, open] : sheets) {
        open();
        app->settle();
        EXPECT_EQ(faultsOf(app), QStringList()) << name;
        // Stops as soon as the count is right, so the tab itself is not sent back. A dialog that
        // needs two steps goes from under + 2 to under + 1 to under, and the third try is not
        // used.
        for (int tries = 0; tries < 3 && layersOf(app).all().size() > under; ++tries) {
            app->goBack();
            app->settle();
        }
        EXPECT_EQ(layersOf(app).all().size(), under) << name << " stays open after Escape";
    }
}

// The empty prefix leaves the suite's name bare, and the generator makes the language the ending,
// as in /en and /ar.
INSTANTIATE_TEST_SUITE_P(, ScreenReaderOnASheet, testing::Values(u"en"_s, u"ar"_s),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
} // namespace orvel
