#pragma once

#include "utils/json_fwd.h"
#include "utils/literals.h"

#include <QList>
#include <QString>

namespace orvel {

/// Least serious first.
enum class ComplianceSeverity { info, minor, major };

[[nodiscard]] QString codeOf(ComplianceSeverity severity);

/// One thing that the assistant noticed in a back translation.
struct ComplianceFinding {
    QString category = u"other"_s;
    ComplianceSeverity severity = ComplianceSeverity::info;
    QString note;
    /// The words that the finding is about.
    QString excerpt;

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static ComplianceFinding fromJson(const Json& json);

    bool operator==(const ComplianceFinding&) const = default;
};

/// How well a take's back translation keeps to the project's brief.
struct ComplianceReport {
    QString overallNote;
    QList<ComplianceFinding> findings;
    /// The check could not reach its reference sources.
    bool enrichmentDegraded = false;
    /// The check compared against an open edition, not the project's own source text.
    bool sourceTextIsStandIn = false;

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static ComplianceReport fromJson(const Json& json);

    bool operator==(const ComplianceReport&) const = default;
};

/// A report with the inputs it was made from; it is current while they are unchanged.
struct CachedComplianceReport {
    ComplianceReport report;
    QString briefFingerprint;
    QString backTranslationFingerprint;
    QString language = u"en"_s;

    /// The fingerprint of a back translation, which the caller has trimmed.
    [[nodiscard]] static QString fingerprintOf(const QString& backTranslation);

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static CachedComplianceReport fromJson(const Json& json);

    bool operator==(const CachedComplianceReport&) const = default;
};

} // namespace orvel
