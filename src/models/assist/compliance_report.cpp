/*
 * Turns compliance reports, their findings and the cached form into JSON and back, and
 * fingerprints back translations. The types nest: a cached report holds a report, which holds the
 * findings. Both directions take the severity texts from one table. A cached entry carries two
 * fingerprints and a language beside the report, for its holder to compare with the present
 * inputs; nothing here compares them.
 */
#include "models/assist/compliance_report.h"

#include "utils/enum_codes.h"
#include "utils/hash.h"
#include "utils/json_record.h"

namespace orvel {
namespace {

// Stored reports hold these texts: after a rename, findings saved under the old text would read as
// info.
constexpr auto severityCodes = enumCodes<ComplianceSeverity>(u"info", u"minor", u"major");

} // namespace

QString codeOf(ComplianceSeverity severity) {
    return severityCodes.codeOf(severity);
}

Json ComplianceFinding::toJson() const {
    return JsonWriter()
        .set("category", category)
        .set("severity", codeOf(severity))
        .set("note", note)
        .set("excerpt", excerpt)
        .take();
}

// A severity without a code, say "critical", becomes info and the finding is kept. A missing
// category becomes "other", the member's own default.
ComplianceFinding ComplianceFinding::fromJson(const Json& json) {
    const JsonReader in(json);
    return {
        .category = in.get<QString>("category", u"other"_s),
        .severity =
            severityCodes.find(in.lenient<QString>("severity")).value_or(ComplianceSeverity::info),
        .note = in.get<QString>("note"),
        .excerpt = in.get<QString>("excerpt"),
    };
}

// The two flags are written only when true, so an ordinary report has just its note and findings.
Json ComplianceReport::toJson() const {
    return JsonWriter()
        .set("overallNote", overallNote)
        .set("findings", findings)
        .setUnless("enrichmentDegraded", enrichmentDegraded, false)
        .setUnless("sourceTextIsStandIn", sourceTextIsStandIn, false)
        .take();
}

ComplianceReport ComplianceReport::fromJson(const Json& json) {
    const JsonReader in(json);
    return {
        .overallNote = in.get<QString>("overallNote"),
        .findings = in.get<QList<ComplianceFinding>>("findings"),
        .enrichmentDegraded = in.lenient<bool>("enrichmentDegraded"),
        .sourceTextIsStandIn = in.lenient<bool>("sourceTextIsStandIn"),
    };
}

// SHA-1 over the UTF-8 bytes, as hex. Nothing is trimmed here, so "abc" and "abc " give different
// fingerprints.
QString CachedComplianceReport::fingerprintOf(const QString& backTranslation) {
    return Hasher(HashAlgorithm::sha1).add(backTranslation.toUtf8()).hexDigest();
}

Json CachedComplianceReport::toJson() const {
    return JsonWriter()
        .set("report", report)
        .set("briefFingerprint", briefFingerprint)
        .set("backTranslationFingerprint", backTranslationFingerprint)
        .set("language", language)
        .take();
}

CachedComplianceReport CachedComplianceReport::fromJson(const Json& json) {
    const JsonReader in(json);
    return {
        .report = in.get<ComplianceReport>("report"),
        .briefFingerprint = in.get<QString>("briefFingerprint"),
        .backTranslationFingerprint = in.get<QString>("backTranslationFingerprint"),
        .language = in.get<QString>("language", u"en"_s),
    };
}

} // namespace orvel
