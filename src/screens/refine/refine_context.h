#pragma once

#include "platform/preferences/work_journal.h"
#include "services/images/image_attachment_service.h"
#include "views/compliance/compliance_report_context.h"
#include "views/helper_chat/helper_chat_context.h"
#include "views/key_terms/key_terms_context.h"

#include <functional>

class QWidget;

namespace orvel {

class AppLifecycle;
class DesktopQuitBarrier;
class FileDialogs;
class IdentityService;

/// What the Refine tab uses.
struct RefineContext : ViewContext {
    const Clock& clock;
    PlaybackServices& playback;
    const RecordingServices& recording;
    IdentityService& identity;
    FileDialogs& fileDialogs;
    /// Stores the pictures attached to a comment.
    ImageAttachmentService& images;
    /// Where a voice note in the user's hand is noted down, for the next start to give back.
    WorkJournal unsentVoiceNote;
    /// A voice note being recorded holds the application's end until it is sent.
    AppLifecycle& lifecycle;
    DesktopQuitBarrier& quitBarrier;
    /// The glossary's sheets, as every screen that opens them shares them.
    const KeyTermsContext& keyTerms;
    const HelperChatContext& helperChat;
    const ComplianceReportContext& complianceReport;
    /// Makes the panel of the references pinned for the passage, which the tab shows above the
    /// take; none leaves it out.
    std::function<QWidget*()> makePinnedReferences;
};

} // namespace orvel
