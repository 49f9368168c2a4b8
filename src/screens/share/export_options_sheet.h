#pragma once

#include "models/identity/device_identity.h"
#include "models/identity/trust_circle.h"
#include "screens/share/text_export_sheet_section.h"
#include "services/share/export_config.h"
#include "views/kit/overlays/sheet.h"

#include <QSet>

#include <functional>

namespace orvel {

class CheckRow;
class Label;
class LazyColumn;
class TextExportUsfmNotice;
class TrustCircleService;

/// What the export options work with besides the takes.
struct ExportOptionsDeps {
    std::optional<DeviceIdentity> identity;
    TrustCircleService& circles;
    /// Take id to the label of its passage.
    QHash<QString, QString> passageLabels;
    std::function<bool(const TranslationRecording&)> isOwnRecording;
    /// The stage list of a take's project.
    std::function<ProjectStageList(const TranslationRecording&)> stagesFor;
    /// Runs the key exchange; the member it added, if any.
    std::function<QCoro::Task<std::optional<TrustMember>>()> addSomeone;
    /// What a text export works from.
    TextExportSectionDeps text;
    /// The notice over the button of a text export.
    std::function<TextExportUsfmNotice*()> makeUsfmNotice;
};

/// Chooses what a project export carries: the format, for a bundle its purpose, security and
/// recipients, and the takes. It applies the sharing rules as the user chooses, says why a take or
/// a choice is not available, and finishes with an `ExportConfig`.
class ExportOptionsSheet : public Sheet {
    Q_OBJECT

public:
    ExportOptionsSheet(const Ui& ui, ExportChoices choices, ExportOptionsDeps deps);

private:
    void rebuild();
    void addRows();
    void restoreFocus();
    void addFormatChoice();
    void addBundleTypeChoice();
    void addScopeChoice();
    void addSecurityChoice();
    void addRecipients();
    void addTakes();
    /// Why some takes of the scope cannot go, when the chosen kind of export holds them back.
    void addTakeConstraint(qsizetype blocked);
    /// The count of chosen takes, and the button that chooses all or none.
    void addTakesHeading();
    void showTakeCount();
    void addCustomPassages();
    void choosePassage(const QString& id, bool chosen);
    void choosePassages(bool all);
    void showPassageCount();
    void updateExportButton();

    void setFormat(ExportFormat format);
    void setType(std::optional<BundleType> type);
    void focusAfterTypeChoice();
    void focusNextQuestion();
    void refreshTakes();
    /// A tick changes its row, the count and the button, and nothing else.
    void chooseTake(const QString& id, bool chosen);
    void chooseAllTakesOrNone();
    QCoro::Task<> addSomeone();
    void finishWithConfig();

    [[nodiscard]] bool mustChooseType() const;
    [[nodiscard]] bool isSendable(const TranslationRecording& take) const;
    [[nodiscard]] QList<TranslationRecording> sendableTakes() const;
    [[nodiscard]] bool allTakesChosen() const;
    [[nodiscard]] bool allPassagesChosen() const;
    [[nodiscard]] bool imagesGoAlong() const;
    [[nodiscard]] bool circleReachesPeer() const;
    [[nodiscard]] std::optional<QString> unavailableReason(BundleType type) const;

    ExportChoices _choices;
    ExportOptionsDeps _deps;
    ExportFormat _format = ExportFormat::bundle;
    SecurityLevel _security = SecurityLevel::open;
    std::optional<BundleType> _type;
    bool _allPassages = false;
    QList<TranslationRecording> _scopeTakes;
    QSet<QString> _chosenTakeIds;
    /// The scope's takes as listed: those that may go, then those held back.
    QList<TranslationRecording> _listedTakes;
    qsizetype _sendableCount = 0;
    QSet<QString> _chosenPassageIds;
    std::optional<TrustCircle> _circle;
    TextExportSheetSection _text;
    /// The lists of takes and passages in the body, which go when its rows are made again.
    struct Lists {
        LazyColumn* takeRows = nullptr;
        Label* takeCount = nullptr;
        Button* allOrNone = nullptr;
        Label* passageCount = nullptr;
        Button* allPassagesOrNone = nullptr;
        QList<CheckRow*> passageRows;
    };
    Lists _lists;
    Button* _exportButton = nullptr;
    TextExportUsfmNotice* _usfmNotice = nullptr;
    /// Where in the reading order the focus was before the rows were made again.
    std::optional<qsizetype> _refocusAt;
    /// Why an encrypted bundle could not be made, as a reader last heard it.
    std::optional<QString> _heardReason;
};

} // namespace orvel
