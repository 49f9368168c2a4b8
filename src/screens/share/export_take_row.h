#pragma once

#include "models/projects/project_stage_list.h"
#include "models/takes/translation_recording.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/ui.h"

#include <functional>

namespace orvel {

class IconView;
class Toggle;

/// One take as the export options list it.
struct ExportTakeRowOptions {
    /// The take may go in the export; a blocked one is dimmed and cannot be checked.
    bool canSend = true;
    bool chosen = false;
    /// The stage list of the take's project, for its workflow pill.
    ProjectStageList stages{};
    /// The label of the take's passage; empty when none is known.
    QString passageLabel{};
    /// Takes are listed from every passage, so each says its own.
    bool allPassages = false;
    /// After a tap has checked or cleared the row.
    std::function<void(bool chosen)> onChosen{};
};

/// The take's label, or "Recording N" after its place in its passage.
[[nodiscard]] QString exportTakeTitle(const AppLocalizations& l10n,
                                      const TranslationRecording& take);
/// The take's passage and length; only the length when the list shows one passage and the take's
/// passage has no label of its own.
[[nodiscard]] QString exportTakeSubtitle(const TranslationRecording& take,
                                         const QString& passageLabel, bool allPassages);

/// A take's row in the export options: its check box, title and workflow pill, passage and
/// length; a tap anywhere on a sendable row checks or clears it.
class ExportTakeRow : public Tappable {
    Q_OBJECT

public:
    ExportTakeRow(const Ui& ui, const TranslationRecording& take, ExportTakeRowOptions options);

    /// Checks or clears it without a tap, as a choice of all or none does.
    void setChosen(bool chosen);

private:
    void showChosen(bool chosen);

    Toggle* _check;
    IconView* _icon;
};

} // namespace orvel
