#include "screens/share/tool_import_dialogs.h"
#include "support/records/builders.h"
#include "support/ui/test_window.h"
#include "support/waiting.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/text_field.h"

#include <gtest/gtest.h>

namespace orvel::test {
namespace {

TEST(ImportTargetDialog, PreselectsTheMatchingProjectAndNeedsANameOnlyForANewOne) {
    TestWindow w;
    Project kano = makeProject(u"kano"_s);
    kano.name = u"Kano"_s;
    auto answer = showImportTargetDialog(w.ui(), {.takeCount = 3,
                                                  .suggestedName = u" kano "_s,
                                                  .existingProject = kano,
                                                  .nameMatchesExisting = true});
    ASSERT_TRUE(w.waitFor(u"Found 3 recordings. Where should they go?"_s));
    auto& import = dynamic_cast<Button&>(w.find(u"Import"_s));
    auto& name = dynamic_cast<TextField&>(w.find(u"import-target-name"_s));

    name.setText({});
    w.settle();
    EXPECT_TRUE(import.isEnabled()) << "the existing project needs no name";
    w.click(u"New project"_s);
    EXPECT_FALSE(import.isEnabled());
    w.click(name);
    w.type(u"  Zaria "_s);
    EXPECT_TRUE(import.isEnabled());
    w.click(u"Add to “Kano”"_s);
    EXPECT_FALSE(name.isEnabled()) << "the name is not the existing project's";
    w.click(name);
    EXPECT_TRUE(name.hasFocus());
    w.click(import);
    EXPECT_EQ(await(std::move(answer)), ImportTargetChoice{.newProjectName = u"Zaria"_s})
        << "going into the name chooses a new project";
}

TEST(ImportTargetDialog, GivesTheExistingProjectWithTheSwitchAndNothingWhenCancelled) {
    TestWindow w;
    Project kano = makeProject(u"kano"_s);
    kano.name = u"Kano"_s;
    const ImportTargetQuestion question{.takeCount = 1,
                                        .suggestedName = u"Kano"_s,
                                        .existingProject = kano,
                                        .nameMatchesExisting = true,
                                        .showAllTakesToggle = true};
    auto answer = showImportTargetDialog(w.ui(), question);
    w.click(w.find(u"Import all takes"_s));
    w.click(u"Import"_s);
    EXPECT_EQ(await(std::move(answer)),
              (ImportTargetChoice{.existingProjectId = u"kano"_s, .importAllTakes = true}));

    auto cancelled = showImportTargetDialog(w.ui(), question);
    w.click(u"Cancel"_s);
    EXPECT_EQ(await(std::move(cancelled)), std::nullopt);
}

} // namespace
} // namespace orvel::test
