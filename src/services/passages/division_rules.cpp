/*
 * Decides which divisions the selector offers and which one is shown, from a `DivisionFacts` alone
 * and without any state. `divisionAfterLoad` picks the division once the lists are known, and
 * `forcedDivisionChange` says whether a division has to be left later on, falling back on the
 * former where takes have gone. The small helpers each settle one question, such as what to show
 * without takes, and the order in which they are applied matters.
 */
#include "services/passages/division_rules.h"

namespace orvel {
namespace {

using enum DivisionType;

DivisionType withoutTakes(const DivisionFacts& facts) {
    return facts.isScripture ? fia : custom;
}

DivisionType projectOr(DivisionType otherwise, const DivisionFacts& facts) {
    return facts.hasTakes ? project : otherwise;
}

bool needsTakes(DivisionType division) {
    return division == project || division == recent;
}

// The last resort for scripture: EWE without its list becomes the chapters, which need no packaged
// file.
DivisionType chaptersIfUnpackaged(DivisionType division, const DivisionFacts& facts) {
    const bool isEmpty = isPackagedDivision(division) && !facts.packaged.contains(division);
    return facts.isScripture && isEmpty ? chapter : division;
}

/// Own passages and an FIA division without its list give way to the first division with
/// passages to show, and stay where there is none.
DivisionType firstScriptureDivision(DivisionType division, const DivisionFacts& facts) {
    for (const DivisionType packaged : {fia, bsb}) {
        if (facts.packaged.contains(packaged)) {
            return projectOr(packaged, facts);
        }
    }
    return projectOr(division, facts);
}

} // namespace

bool isPackagedDivision(DivisionType division) {
    return division == fia || division == bsb || division == ewe;
}

QList<DivisionType> offeredDivisions(const DivisionFacts& facts) {
    QList<DivisionType> offered;
    // Without scripture or takes, own passages would be the sole choice, so there is no selector.
    if (facts.isBackTranslation || (!facts.isScripture && !facts.hasTakes)) {
        return offered;
    }
    if (facts.hasTakes) {
        offered << project << recent;
    }
    for (const DivisionType division : {fia, bsb, chapter, ewe}) {
        if (facts.isScripture && (division == chapter || facts.packaged.contains(division))) {
            offered << division;
        }
    }
    if (facts.mayManageCustomPassages && !facts.isCollection) {
        offered << custom;
    }
    return offered;
}

// Each step works on the result of the one before. Recent in a scripture project without takes,
// where only BSB is packaged, becomes FIA for want of takes and then BSB, since FIA has no list.
// With nothing packaged FIA outlasts that step, and the last line turns it into the chapters.
DivisionType divisionAfterLoad(DivisionType division, const DivisionFacts& facts) {
    if (division == imported) {
        division = projectOr(withoutTakes(facts), facts);
    }
    if (facts.isCollection && facts.hasTakes) {
        division = project;
    }
    if (facts.isCollection && division == custom) {
        division = facts.isScripture ? fia : project;
    }
    if (!facts.isScripture && division != custom && !needsTakes(division)) {
        division = projectOr(custom, facts);
    }
    if (needsTakes(division) && !facts.hasTakes) {
        division = withoutTakes(facts);
    }
    if (facts.isScripture &&
        (division == custom || (division == fia && !facts.packaged.contains(fia)))) {
        division = firstScriptureDivision(division, facts);
    }
    return chaptersIfUnpackaged(division, facts);
}

std::optional<DivisionChange> forcedDivisionChange(DivisionType division,
                                                   const DivisionFacts& facts) {
    // Comes before the question of takes, so that a back translation stays in Project even while
    // it has none.
    if (facts.isBackTranslation) {
        return division == project ? std::optional<DivisionChange>()
                                   : DivisionChange{project, true};
    }
    if (division == custom && !facts.mayManageCustomPassages) {
        return DivisionChange{chaptersIfUnpackaged(projectOr(fia, facts), facts), true};
    }
    // Without takes, Project and Recent leave the selector, which may then be gone altogether.
    if (division == imported || (needsTakes(division) && !facts.hasTakes)) {
        return DivisionChange{divisionAfterLoad(division, facts), false};
    }
    return std::nullopt;
}

} // namespace orvel
