/*
 * Words an import's outcome for the user: the base sentence comes from the counts in the result,
 * and the sentence on skipped comments is added to it afterwards.
 */
#include "services/tool_imports/apm_import_report.h"

#include "l10n/app_localizations.h"
#include "services/tool_imports/apm_import_service.h"

namespace orvel {

std::optional<QString> apmImportSuccessBase(const AppLocalizations& l10n,
                                            const ApmImportResult& result) {
    // Takes go first: 3 takes and 5 comments are summed up by the takes alone.
    if (result.takesImported > 0) {
        return l10n.avttImportSummary(result.takesImported, result.passagesTouched);
    }
    if (result.commentsImported >= 1) {
        return l10n.apmImportCommentsSummary(result.commentsImported);
    }
    return std::nullopt;
}

QString apmImportSuccessMessage(const QString& base, int commentsSkipped,
                                const AppLocalizations& l10n) {
    return commentsSkipped > 0 ? base + u' ' + l10n.apmImportCommentsSkipped(commentsSkipped)
                               : base;
}

} // namespace orvel
