#pragma once

#include "services/assist_reports/compliance_check.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/layout/elevated_card.h"

#include <QPointer>

namespace orvel {

class ComplianceReportView;
class ExpandCollapseButton;
class FlexLayout;
class IconButton;
class OpenImmersiveButton;
struct ComplianceReportContext;

/// A card of the Refine tab that checks the back translation of the take being refined against
/// the brief. Folded it is one row; open it holds the check; and it opens the check alone in a
/// sheet. Folding drops the check and any request it waits for: opening it again starts afresh,
/// usually from the saved report.
class ComplianceReportCard : public ElevatedCard {
    Q_OBJECT

public:
    /// `inputs`: the active brief, the passage, the take's id and its back translation.
    ComplianceReportCard(const ComplianceReportContext& app, ComplianceCheckInputs inputs);
    ~ComplianceReportCard() override;

    [[nodiscard]] bool isExpanded() const;
    /// For another take, text or brief.
    void setInputs(ComplianceCheckInputs inputs);
    void setExpanded(bool expanded);
    /// Folds the card and opens the check in a sheet.
    void maximize();

private:
    void refresh();

    const ComplianceReportContext& _app;
    ComplianceCheckInputs _inputs;
    FlexLayout* _body;
    IconButton* _more;
    OpenImmersiveButton* _immersive;
    ExpandCollapseButton* _expand;
    QPointer<ComplianceReportView> _view;
    Callback _showActions;
};

/// Opens the check of a take's back translation alone, in a sheet over the window.
void showComplianceReportSheet(const ComplianceReportContext& app, ComplianceCheckInputs inputs);

} // namespace orvel
