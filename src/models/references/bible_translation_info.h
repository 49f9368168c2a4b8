#pragma once

#include <QString>

namespace orvel {

/// What is known about an installed Bible translation.
struct BibleTranslationInfo {
    QString id;
    QString name;
    QString nameLocal;
    QString abbreviation;
    QString language;
    QString license;
    QString licenseUrl;
    QString rightsNotice;
    QString source;
    QString usageRestriction;
    bool allBooksOpenlyLicensed = false;

    [[nodiscard]] bool hasUsageRestriction() const { return !usageRestriction.isEmpty(); }

    bool operator==(const BibleTranslationInfo&) const = default;
};

} // namespace orvel
