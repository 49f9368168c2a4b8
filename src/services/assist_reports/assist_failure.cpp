/*
 * Words an assistant failure in the given language; the switch has no default, so a value outside
 * the three enumerators runs into Q_UNREACHABLE, which is undefined behaviour.
 */
#include "services/assist_reports/assist_failure.h"

#include "l10n/app_localizations.h"

namespace orvel {

QString assistFailureText(AssistFailure failure, const AppLocalizations& l10n) {
    switch (failure) {
    case AssistFailure::unavailable:
        return l10n.assistUnavailable();
    case AssistFailure::failed:
        return l10n.assistError();
    case AssistFailure::cancelled:
        return l10n.assistCancelled();
    }
    Q_UNREACHABLE();
}

} // namespace orvel
