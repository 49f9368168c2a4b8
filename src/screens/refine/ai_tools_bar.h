#pragma once

#include "models/passages/pericope.h"
#include "models/takes/translation_recording.h"
#include "screens/refine/refine_context.h"
#include "views/context/state_refresher.h"

#include <QWidget>

namespace orvel {

class BriefUnlockCard;
class ComplianceReportCard;
class FlexLayout;
class HelperChatChip;
class SectionHeader;

/// What decides the assistant's section of the Refine tab.
struct AiToolsFacts {
    bool viewingCollection = false;
    /// The assistant is switched on, the project is of the ancient kind and the build has a
    /// backend.
    bool assistConfigured = false;
    bool hasMinimalBrief = false;
    /// The brief lacks its minimal content and the user may write it.
    bool briefUnlockDue = false;
    bool online = false;
    /// The conversation about this take already holds turns.
    bool chatHasTurns = false;
};

struct AiToolsShown {
    bool chip = false;
    bool briefInvitation = false;
    bool complianceCard = false;

    [[nodiscard]] bool section() const { return chip || briefInvitation || complianceCard; }
    bool operator==(const AiToolsShown&) const = default;
};

[[nodiscard]] AiToolsShown aiToolsShown(const AiToolsFacts& facts);

/// The take's back translation: the verses' non-empty texts in their stored order, one a line.
[[nodiscard]] QString backTranslationText(const TranslationRecording& take);

/// The assistant's section at the top of the Refine tab: a heading that folds, with the way into
/// the helper chat about the take, an invitation to write a brief while there is none, and the
/// check of the take's back translation against the brief.
class AiToolsBar final : public QWidget {
    Q_OBJECT

public:
    explicit AiToolsBar(const RefineContext& app);

    void setTake(const Pericope& passage, const TranslationRecording& take);

private:
    void refresh();
    void showUnlockCard(bool shown);
    void showComplianceCard(bool shown);
    void openChat();
    [[nodiscard]] AiToolsFacts facts() const;

    const RefineContext& _app;
    std::optional<Pericope> _passage;
    std::optional<TranslationRecording> _take;
    HelperChatChip* _chip;
    SectionHeader* _header;
    FlexLayout* _cards;
    BriefUnlockCard* _unlock = nullptr;
    ComplianceReportCard* _report = nullptr;
    /// Lives as long as the tab; not stored.
    bool _collapsed = false;
    StateRefresher _refresher;
};

} // namespace orvel
