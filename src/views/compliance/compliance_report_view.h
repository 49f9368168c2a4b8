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
    [[nodiscard]] QCoro::Task<> start();
    void refresh();
    void refreshBody();
    /// `html`: the report's, when the body shows one.
    [[nodiscard]] QWidget* makeBody(ComplianceCheck::Body body, const QString& html);
    /// What a reader hears of the body when it ends a wait.
    [[nodiscard]] QString heardText(ComplianceCheck::Body body, const QString& html) const;
    [[nodiscard]] QString reportHtml() const;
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
    std::optional<bool> _toldHasReport;
};

} // namespace orvel
