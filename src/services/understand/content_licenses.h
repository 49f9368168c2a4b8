#pragma once

#include "utils/task.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace orvel {

class ContentBundleService;

struct CcBySaNoticeOptions {
    /// "© 2025 Name".
    QString holderLine;
    QString sourceAddress;
    /// Where the text was derived from, each on its own line.
    QStringList provenance;
    QString workTitle;
};

/// The notice of content under the Creative Commons Attribution-ShareAlike 4.0 licence. Lines whose
/// names are not configured are left out.
[[nodiscard]] QString ccBySaNotice(const CcBySaNoticeOptions& options);

/// The licences of the study guides and of both kinds of notes.
[[nodiscard]] QString studyGuideLicenseNotice();
[[nodiscard]] QString translatorNotesLicenseNotice();
[[nodiscard]] QString translationNotesLicenseNotice();

/// The licence of the installed dictionary, derived from the reader's `provenance`.
[[nodiscard]] QString dictionaryLicenseNotice(QStringList provenance);

/// The licence of the installed translation words, derived from the reader's `provenance`: it
/// names the rights holder that an installed bundle of them gives, or the publisher's own line
/// when none gives one or the bundles cannot be listed.
[[nodiscard]] QCoro::Task<QString>
translationWordsLicenseNotice(std::shared_ptr<ContentBundleService> bundles,
                              QStringList provenance);

} // namespace orvel
