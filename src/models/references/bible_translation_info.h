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
    /// The name that readers of an interface language know it by, else its name, abbreviation or
    /// id.
    [[nodiscard]] QString displayTitleForUiLanguage(const QString& uiLanguage) const;
    /// The rights text without the translation's name, its web address on a line of its own, and
    /// after an empty line the licence's address, else the licence's name.
    [[nodiscard]] QString copyrightNotice() const;

    bool operator==(const BibleTranslationInfo&) const = default;
};

} // namespace orvel
