/*
 * Composes licence notices as plain text. The functions for the single kinds of content gather
 * configured names and hand them to ccBySaNotice, which alone sets the order of the lines and the
 * licence wording. The notice for translation words is a coroutine, because its holder line is
 * taken from the installed bundles, and these have to be listed first.
 */
#include "services/understand/content_licenses.h"

#include "l10n/app_localizations.h"
#include "models/content/catalog_entry.h"
#include "models/content/catalog_rules.h"
#include "services/content/install/content_bundle_service.h"
#include "utils/literals.h"
#include "utils/text.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(logContentLicenses, "orvel.understand.licenses")

namespace orvel {
namespace {

constexpr QStringView licenseDeedAddress = u"https://creativecommons.org/licenses/by-sa/4.0/";

/// A configured name, or none while it is left empty.
QString setting(const char* value) {
    // Trimmed, so that a value of spaces alone also counts as empty in the checks below.
    return QString::fromUtf8(value).trimmed();
}

// Sorts its own copy, so that the same sources give the same notice in whatever order they were
// listed.
QStringList sorted(QStringList names) {
    std::ranges::sort(names);
    return names;
}

} // namespace

// The holder and the sources may be named by an installed bundle: each keeps to its own line, and
// no override in it turns the line, or the licence under it, around.
QString ccBySaNotice(const CcBySaNoticeOptions& options) {
    QString notice;
    if (!options.workTitle.isEmpty()) {
        notice += printableName(options.workTitle) + u'\n';
    }
    notice += printableName(options.holderLine);
    // The line break goes in front of the address, so a missing one leaves no gap: holder H with
    // address A gives H, then A on the next line, and H alone is followed directly by the blank
    // line.
    if (!options.sourceAddress.isEmpty()) {
        notice += u'\n' + options.sourceAddress;
    }
    notice += u"\n\n"_s;
    if (const QString distributor = setting(ORVEL_CONTENT_DISTRIBUTOR); !distributor.isEmpty()) {
        notice += u"Distributed via "_s + distributor + u".\n\n"_s;
    }
    for (const QString& source : options.provenance) {
        notice += u"Derived from "_s + printableName(source) + u"\n\n"_s;
    }
    notice += u"Licensed under Creative Commons Attribution-ShareAlike 4.0 International "
              u"(CC BY-SA 4.0).\n\n"_s;
    notice += licenseDeedAddress;
    return notice;
}

QString studyGuideLicenseNotice() {
    return ccBySaNotice({.holderLine = (u"© 2025 "_s + setting(ORVEL_FIA_RIGHTS_HOLDER)).trimmed(),
                         .sourceAddress = setting(ORVEL_FIA_ADDRESS),
                         .workTitle = u"Familiarization, Internalization, Articulation (FIA)"_s});
}

QString translatorNotesLicenseNotice() {
    // Without a holder the whole line is passed empty, so that no © stands there without a name.
    const QString holder = setting(ORVEL_NOTES_PUBLISHER);
    // The work's title is its own, in English whatever the interface's language.
    return ccBySaNotice({.holderLine = holder.isEmpty() ? QString() : u"© "_s + holder,
                         .sourceAddress = setting(ORVEL_NOTES_ADDRESS),
                         .workTitle = AppLocalizations().otnLicenseTitle()});
}

QString translationNotesLicenseNotice() {
    return ccBySaNotice(
        {.holderLine = (u"© 2022 "_s + setting(ORVEL_TRANSLATION_NOTES_INITIALS)).trimmed(),
         .sourceAddress = setting(ORVEL_TRANSLATION_NOTES_ADDRESS)});
}

QString dictionaryLicenseNotice(QStringList provenance) {
    return ccBySaNotice({.holderLine = (u"© "_s + setting(ORVEL_DICTIONARY_PUBLISHER)).trimmed(),
                         .sourceAddress = setting(ORVEL_DICTIONARY_ADDRESS),
                         .provenance = sorted(std::move(provenance))});
}

// Both arguments are taken by value: the coroutine holds its share of the service and its own list
// while it is suspended.
QCoro::Task<QString> translationWordsLicenseNotice(std::shared_ptr<ContentBundleService> bundles,
                                                   QStringList provenance) {
    // Declared outside the try block: after a failed listing it is still empty, and the notice is
    // made from that.
    QList<CatalogEntry> installed;
    try {
        installed = co_await bundles->listInstalledEntries(false);
    } catch (const std::exception& error) {
        // The publisher's own line stands in.
        qCInfo(logContentLicenses) << "The installed content could not be listed:" << error.what();
    }
    co_return ccBySaNotice({.holderLine = resourceCopyright(installed),
                            .sourceAddress = setting(ORVEL_TRANSLATION_WORDS_ADDRESS),
                            .provenance = sorted(std::move(provenance))});
}

} // namespace orvel
