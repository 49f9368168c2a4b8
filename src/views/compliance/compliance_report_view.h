#pragma once

#include "services/assist_reports/compliance_check.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/ui.h"

#include <QWidget>

#include <optional>

namespace orvel {

class Button;
class FlexLayout;
class HelperOfflineNote;
class IconButton;
class Label;
struct ComplianceReportContext;

struct ComplianceReportViewOptions {
    /// The logo, the title and the passage above the report, as in the sheet.
    bool showsHeader = false;
    /// Takes all the height it is given.
    bool fillsHeight = false;
    /// Told, after the change is drawn, whether a report is shown: with the way to open its
    /// actions while it is, and with none otherwise.
    std::function<void(Callback showActions)> onActionsChanged;
};

/// The assistant's check of one take's back translation against the brief: an overall note and
/// its findings, read aloud on request; or why there is none, what it waits for, and what went
/// wrong. Embedded in the Refine tab's card and shown alone in a sheet.
class ComplianceReportView : public QWidget {
    Q_OBJECT

public:
    using Options = ComplianceReportViewOptions;

    ComplianceReportView(const ComplianceReportContext& app, ComplianceCheckInputs inputs,
                         Options options);
    ~ComplianceReportView() override;

    [[nodiscard]] ComplianceCheck& check() const { return *_check; }
    /// For another take, text or brief.
    void setInputs(ComplianceCheckInputs inputs);
    /// Copying the report, and asking anew while online.
    void showReportActions();

private:
    /// A report's texts, made together, once for all that shows or copies it.
    struct ReportTexts {
        QString html;
        QString spoken;
        QString shown;
    };
    [[nodiscard]] static ReportTexts reportTexts(const ComplianceReport& report,
                                                 const QString& language);

    [[nodiscard]] QCoro::Task<> start();
    void refresh();
    void refreshBody();
    /// Shows a long report once its texts are made on a worker, unless the body has changed since.
    [[nodiscard]] QCoro::Task<> showLongReport(int generation, ComplianceReport report,
                                               QString language, bool afterWait);
    /// Shows `body`, from the report's texts made for it when it is a report.
    void placeBody(ComplianceCheck::Body body, bool afterWait);
    [[nodiscard]] QWidget* makeBody(ComplianceCheck::Body body);
    /// What a reader hears of the body when it ends a wait.
    [[nodiscard]] QString heardText(ComplianceCheck::Body body) const;
    /// What went wrong, in the interface language of the moment; empty when nothing did.
    [[nodiscard]] QString failureText() const;
    void tellActions();

    const ComplianceReportContext& _app;
    Options _options;
    ComplianceCheck* _check;
    IconButton* _more = nullptr;
    Label* _reference = nullptr;
    HelperOfflineNote* _offlineNote;
    QWidget* _otherLanguage;
    Label* _otherLanguageName;
    Button* _regenerateInLanguage;
    FlexLayout* _bodyBox;
    /// What the body shows, so that it is made again only when that changes.
    struct BodyShape {
        ComplianceCheck::Body body = ComplianceCheck::Body::nothing;
        std::optional<ComplianceReport> report;
        QString language;
        QString failure;

        bool operator==(const BodyShape&) const = default;
    };
    std::optional<BodyShape> _bodyShape;
    /// Counts the changes of the body, so that the texts of a report that has gone are dropped.
    int _bodyGeneration = 0;
    /// Those of the report shown.
    std::optional<ReportTexts> _reportTexts;
    std::optional<bool> _toldHasReport;
};

} // namespace orvel
