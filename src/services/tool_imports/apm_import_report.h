#pragma once

#include <QString>

#include <optional>

// The one sentence that sums up an APM import for the user.

namespace orvel {

class AppLocalizations;
struct ToolExportImportOutcome;
using ApmImportResult = ToolExportImportOutcome;

/// What came in; none when neither takes nor comments did.
[[nodiscard]] std::optional<QString> apmImportSuccessBase(const AppLocalizations& l10n,
                                                          const ApmImportResult& result);
/// The base, and how many comments stayed out.
[[nodiscard]] QString apmImportSuccessMessage(const QString& base, int commentsSkipped,
                                              const AppLocalizations& l10n);

} // namespace orvel
