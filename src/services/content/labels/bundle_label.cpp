/*
 * Turns a catalogue entry into the texts and the kind under which lists show it. A label has two
 * halves: the source, which is the entry's translation name when that says more than a code and
 * otherwise the code with its expansion, and the localized name of the type. One separator joins
 * them, and the joining step also looks for it to recognise a source that already has two parts.
 * The expansions come from a table that is parsed once from a build setting and only read
 * afterwards.
 */
#include "services/content/labels/bundle_label.h"

#include "l10n/app_localizations.h"
#include "utils/literals.h"
#include "utils/text.h"

#include <QHash>

namespace orvel {
namespace {

// bundleSourceCombined searches for this very text, so the expansion and the type must go on
// sharing it.
const auto codeSeparator = u" — "_s;

/// "CODE=Name;CODE=Name", as the build gives it. Codes are compared as written.
QHash<QString, QString> readPublisherCodes(QStringView setting) {
    QHash<QString, QString> codes;
    for (const QStringView pair : setting.split(u';', Qt::SkipEmptyParts)) {
        // Only the first equals sign splits, so "AB=C=D" names AB "C=D". An index of 0 means an
        // empty code and -1 no sign at all; both are passed over.
        const auto equals = pair.indexOf(u'=');
        if (equals <= 0) {
            continue;
        }
        const QString code = pair.left(equals).trimmed().toString();
        const QString name = pair.mid(equals + 1).trimmed().toString();
        if (!code.isEmpty() && !name.isEmpty()) {
            // A code that is given twice keeps its last name.
            codes.insert(code, name);
        }
    }
    return codes;
}

const QHash<QString, QString>& publisherCodes() {
    // Parsed on the first call; the returned reference stays valid until the program ends.
    static const QHash<QString, QString> codes =
        readPublisherCodes(QString::fromUtf8(ORVEL_PUBLISHER_CODES));
    return codes;
}

// Ignores case and outer blanks, so "abc " counts as the code "ABC". A missing abbreviation
// matches nothing.
bool isMerelyBundleCode(const QString& name, const CatalogEntry& entry) {
    const QString upper = name.trimmed().toUpper();
    if (upper == entry.publisher.trimmed().toUpper()) {
        return true;
    }
    const QString abbreviation = entry.translationAbbreviation.trimmed().toUpper();
    return !abbreviation.isEmpty() && upper == abbreviation;
}

} // namespace

QString bundleTypeName(ContentType type, const AppLocalizations& l10n) {
    switch (type) {
    case ContentType::bibleText:
        return l10n.bibleTextType();
    case ContentType::studyGuide:
        return l10n.studyGuideType();
    case ContentType::translatorNotes:
        return l10n.translatorNotesType();
    case ContentType::keyTerms:
        return l10n.keyTermsType();
    case ContentType::glossary:
        return l10n.glossaryType();
    case ContentType::dictionary:
        return l10n.dictionaryType();
    case ContentType::translationWords:
        return l10n.translationWordsType();
    case ContentType::translationNotes:
        return l10n.translationNotesType();
    case ContentType::images:
        return l10n.imagesType();
    case ContentType::videos:
        return l10n.videosType();
    case ContentType::sourceRecordings:
        return l10n.sourceRecordingsType();
    case ContentType::video:
        return l10n.videoType();
    case ContentType::unknown:
        break;
    }
    return u"?"_s;
}

BundleArtifactKind primaryArtifactKind(ContentType type) {
    switch (type) {
    case ContentType::images:
        return BundleArtifactKind::images;
    case ContentType::videos:
    case ContentType::video:
        return BundleArtifactKind::video;
    case ContentType::sourceRecordings:
        return BundleArtifactKind::audio;
    // Unknown content falls in here too and is treated as text.
    default:
        return BundleArtifactKind::text;
    }
}

QString expandPublisherCode(const QString& code) {
    return publisherCodes().value(code, code);
}

QString catalogueNameShown(QStringView name) {
    return collapseWhitespace(printableName(name));
}

QString displayBundleSource(const CatalogEntry& entry, const QString& uiLanguage) {
    const QString name = catalogueNameShown(entry.displayTranslationNameForUiLanguage(uiLanguage));
    if (!name.isEmpty() && !isMerelyBundleCode(name, entry)) {
        return name;
    }
    QString code = catalogueNameShown(entry.translationAbbreviation);
    if (code.isEmpty()) {
        code = catalogueNameShown(entry.publisher);
    }
    if (code.isEmpty()) {
        return {};
    }
    // A code without a name comes back unchanged, which is how a missing expansion is recognised.
    // With "ABC=Some Name" in the table, ABC becomes "ABC — Some Name".
    const QString expanded = expandPublisherCode(code);
    return expanded == code ? code : code + codeSeparator + expanded;
}

QString bundleSourceCombined(const QString& source, const QString& typeName) {
    const QString trimmedSource = source.trimmed();
    const QString trimmedType = typeName.trimmed();
    if (trimmedSource.isEmpty()) {
        return trimmedType;
    }
    if (trimmedType.isEmpty()) {
        return trimmedSource;
    }
    // A second separator would blur the parts: "ABC — Some Name" with "Glossary" gives "ABC — Some
    // Name Glossary", while plain "ABC" gives "ABC — Glossary".
    return trimmedSource.contains(codeSeparator) ? trimmedSource + u' ' + trimmedType
                                                 : trimmedSource + codeSeparator + trimmedType;
}

QString bundleSourceWithType(const CatalogEntry& entry, const AppLocalizations& l10n,
                             const QString& uiLanguage) {
    const QString source = displayBundleSource(entry, uiLanguage);
    if (entry.contentType == ContentType::bibleText) {
        return source;
    }
    return bundleSourceCombined(source, bundleTypeName(entry.contentType, l10n));
}

} // namespace orvel
