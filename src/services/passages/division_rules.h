#pragma once

#include "models/passages/division_type.h"

#include <QList>

#include <set>

namespace orvel {

/// What decides which divisions are offered, and which of them is shown.
struct DivisionFacts {
    bool isScripture = false;
    bool isCollection = false;
    /// The active project came as a request for a back translation, and no collection is viewed.
    bool isBackTranslation = false;
    bool mayManageCustomPassages = true;
    bool hasTakes = false;
    /// The packaged divisions whose lists have passages.
    std::set<DivisionType> packaged;
};

/// FIA, BSB and EWE, whose lists a build may or may not carry.
[[nodiscard]] bool isPackagedDivision(DivisionType division);

/// In the order of the selector. Empty when there is to be no selector.
[[nodiscard]] QList<DivisionType> offeredDivisions(const DivisionFacts& facts);

/// Where a project or collection opens, given the division that was last shown.
[[nodiscard]] DivisionType divisionAfterLoad(DivisionType division, const DivisionFacts& facts);

struct DivisionChange {
    DivisionType division;
    bool clearsSelection = false;

    bool operator==(const DivisionChange&) const = default;
};

/// The way out of a division that cannot be shown, if this is one.
[[nodiscard]] std::optional<DivisionChange> forcedDivisionChange(DivisionType division,
                                                                 const DivisionFacts& facts);

} // namespace orvel
