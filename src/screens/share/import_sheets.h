#pragma once

#include "models/authorship/author_binding.h"
#include "models/bundles/bundle_type.h"
#include "models/passages/custom_passage.h"
#include "models/projects/project.h"
#include "services/bundles/bundle_import_result.h"
#include "services/share/share_content.h"
#include "utils/task.h"
#include "views/kit/overlays/busy_dialog.h"
#include "views/kit/ui.h"

#include <functional>

namespace orvel {

/// The label of a bundle's purpose, as the export options name it.
[[nodiscard]] QString localizedBundleTypeLabel(const AppLocalizations& l10n, BundleType type);
/// "1:05".
[[nodiscard]] QString formatDurationMs(qint64 milliseconds);

/// What an encrypted bundle holds, before it is imported: true only when the user chose to.
[[nodiscard]] QCoro::Task<bool> showImportPreview(Ui ui, BundleImportResult result,
                                                  std::optional<ImportSheetAuthor> author);

/// What was imported: the author, the kind, the takes, the signature and the encryption. Takes
/// whose passage the bundle did not bring are named by the passage of that id in `knownPassages`,
/// those of the bundle's project on this device. `onDone` runs after its Done button, not after any
/// other way of closing.
void showImportResult(const Ui& ui, const BundleImportResult& result, int recordings,
                      const std::optional<ImportSheetAuthor>& author,
                      const QList<CustomPassage>& knownPassages, std::function<void()> onDone);

/// Which project takes a text export; none when cancelled.
[[nodiscard]] QCoro::Task<std::optional<Project>>
showTextProjectDialog(Ui ui, QList<Project> projects, Project preselected);

/// Which language's resources to export, by name with their sizes; none when closed.
[[nodiscard]] QCoro::Task<std::optional<QString>>
showExportLanguageSheet(Ui ui, QList<ResourceLanguageGroup> groups);

/// A dialog with a spinner that the user cannot close, given once it is on screen.
[[nodiscard]] QCoro::Task<BusyDialog> showTextImportProgressDialog(Ui ui);

} // namespace orvel
