/*
 * Fixes, as tables, the three rules that pick a passage division from plain facts about a project:
 * which divisions are offered, where a load ends, and when the current division must be left at
 * once. The functions get all they need as arguments, so each row stands alone; a failure prints
 * the row's index.
 */
#include "services/passages/division_rules.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using enum DivisionType;

const std::set<DivisionType> allLists{fia, bsb, ewe};

TEST(DivisionRules, OffersOnlyWhatHasPassagesAndMayBeManaged) {
    // The offered order is fixed. Takes bring project and recent, scripture brings chapter and the
    // packaged lists, and a collection loses custom. A back translation is offered nothing, even
    // with takes, and neither is a project with no facts set.
    const std::pair<DivisionFacts, QList<DivisionType>> cases[] = {
        {{}, {}},
        {{.hasTakes = true}, {project, recent, custom}},
        {{.mayManageCustomPassages = false, .hasTakes = true}, {project, recent}},
        {{.isScripture = true}, {chapter, custom}},
        {{.isScripture = true, .hasTakes = true, .packaged = allLists},
         {project, recent, fia, bsb, chapter, ewe, custom}},
        {{.isScripture = true, .isCollection = true, .packaged = {bsb}}, {bsb, chapter}},
        {{.isScripture = true, .isBackTranslation = true, .hasTakes = true}, {}},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(offeredDivisions(entry.first), entry.second) << &entry - cases;
    }
}

TEST(DivisionRules, ALoadEndsInADivisionWithSomethingToShow) {
    // A division that still has something to show is kept, but custom gives way to takes or
    // packaged lists in a scripture project. If ewe is not packaged, the load ends in chapter even
    // though fia is there.
    const std::tuple<DivisionType, DivisionFacts, DivisionType> cases[] = {
        {fia, {}, custom},
        {chapter, {.hasTakes = true}, project},
        {recent, {.hasTakes = true}, recent},
        {recent, {}, custom},
        {imported, {.isScripture = true, .packaged = allLists}, fia},
        {project, {.isScripture = true, .packaged = allLists}, fia},
        {custom, {.isScripture = true, .hasTakes = true, .packaged = allLists}, project},
        {custom, {.isScripture = true, .packaged = {bsb}}, bsb},
        {custom, {.isScripture = true}, custom},
        {ewe, {.isScripture = true, .hasTakes = true, .packaged = allLists}, ewe},
        {fia, {.isScripture = true, .hasTakes = true}, project},
        {fia, {.isScripture = true}, chapter},
        {ewe, {.isScripture = true, .packaged = {fia}}, chapter},
        {bsb, {.isScripture = true, .isCollection = true, .hasTakes = true}, project},
        {custom, {.isScripture = true, .isCollection = true}, chapter},
        {custom, {.isCollection = true}, custom},
    };
    for (const auto& entry : cases) {
        const auto& [before, facts, after] = entry;
        EXPECT_EQ(divisionAfterLoad(before, facts), after) << &entry - cases;
    }
}

TEST(DivisionRules, LeavesADivisionThatCannotBeShown) {
    using Change = DivisionChange;
    // An empty result means that the division may stay. A back translation stays in project even
    // without takes, while an ordinary project without them moves on to custom.
    const std::tuple<DivisionType, DivisionFacts, std::optional<Change>> cases[] = {
        {custom, {.isScripture = true, .hasTakes = true}, {}},
        {recent, {.isBackTranslation = true, .hasTakes = true}, Change{project, true}},
        {project, {.isBackTranslation = true}, {}},
        {custom, {.mayManageCustomPassages = false, .hasTakes = true}, Change{project, true}},
        {custom, {.isScripture = true, .mayManageCustomPassages = false}, Change{chapter, true}},
        {project, {}, Change{custom, false}},
        {imported, {.hasTakes = true}, Change{project, false}},
    };
    for (const auto& entry : cases) {
        const auto& [division, facts, change] = entry;
        EXPECT_EQ(forcedDivisionChange(division, facts), change) << &entry - cases;
    }
}

} // namespace
} // namespace orvel
