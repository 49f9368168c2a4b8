#pragma once

#include "models/identity/device_identity.h"
#include "models/identity/trust_circle.h"
#include "services/share/export_config.h"
#include "views/kit/overlays/sheet.h"

#include <QSet>

#include <functional>

namespace orvel {

class ProjectTextExportService;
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
    /// The text export of the active project for the chosen types, format and files; null
    /// without an active project.
    std::function<ProjectTextExportRequestPtr(QSet<QString> types, ProjectTextExportFormat,
                                              ProjectTextFilesMode)>
        textRequest;
    ProjectTextExportService& textExports;
    /// Whether the active project is of the ancient type, whose text goes out by chapter.
    bool ancientProject = false;
    /// The passages that a text export takes, chosen among those offered; none when cancelled.
    std::function<QCoro::Task<std::optional<QSet<QString>>>(QSet<QString> selected,
                                                            QList<Pericope> offered)>
        pickPassages;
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
    void addFormatChoice();
    void addBundleTypeChoice();
    void addScopeChoice();
    void addSecurityChoice();
    void addRecipients();
    void addTakes();
    void addCustomPassages();
    void addTextSection();
    void updateExportButton();

    void setFormat(ExportFormat format);
    void setType(std::optional<BundleType> type);
    void refreshTakes();
    void refreshTextPlan();
    QCoro::Task<> addSomeone();
    QCoro::Task<> planText(ProjectTextExportRequestPtr request, int generation);
    QCoro::Task<> choosePassages();
    void showTextSummary();
    void finishWithConfig();

    [[nodiscard]] bool mustChooseType() const;
    [[nodiscard]] bool isSendable(const TranslationRecording& take) const;
    [[nodiscard]] QList<TranslationRecording> sendableTakes() const;
    [[nodiscard]] bool imagesGoAlong() const;
    [[nodiscard]] bool circleReachesPeer() const;
    [[nodiscard]] std::optional<QString> unavailableReason(BundleType type) const;
    [[nodiscard]] QString takeTitle(const TranslationRecording& take) const;
    [[nodiscard]] QString takeSubtitle(const TranslationRecording& take) const;
    [[nodiscard]] QWidget* takeRow(const TranslationRecording& take, bool canSend, bool chosen);

    ExportChoices _choices;
    ExportOptionsDeps _deps;
    ExportFormat _format = ExportFormat::bundle;
    SecurityLevel _security = SecurityLevel::open;
    std::optional<BundleType> _type;
    bool _allPassages = false;
    QList<TranslationRecording> _scopeTakes;
    QSet<QString> _chosenTakeIds;
    QSet<QString> _chosenPassageIds;
    std::optional<TrustCircle> _circle;
    QSet<QString> _textTypes;
    ProjectTextExportFormat _textFormat = ProjectTextExportFormat::usfm;
    ProjectTextFilesMode _filesMode = ProjectTextFilesMode::onePerBook;
    ProjectTextExportRequestPtr _textRequest;
    /// Of the passages with text; all of them until the user chooses.
    std::optional<QSet<QString>> _textSelection;
    QList<Pericope> _passagesWithText;
    std::optional<ProjectTextExportPlan> _textPlan;
    int _planGeneration = 0;
    Button* _exportButton = nullptr;
    Label* _textSummary = nullptr;
    Label* _textWarning = nullptr;
    TextExportUsfmNotice* _usfmNotice = nullptr;
};

} // namespace orvel
