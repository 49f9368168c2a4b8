#pragma once

#include "models/content/get_content_link.h"
#include "models/takes/translation_recording.h"

#include <QString>

#include <functional>

class QObject;

namespace orvel {

struct LocalReferenceHit;
struct Pericope;

/// The tabs of the backup and recovery sheet, in their order.
enum class BackupRecoveryTab { local, cloud };

/// A section of a take's text that the Translate tab is asked to open.
struct VerseTextRequest {
    TranslationRecording take;
    /// "back_translation" or "transcription".
    QString section;
};

/// The one way from one screen to another: it moves the shown tab and the selection, and opens the
/// pages and sheets of screens that no screen includes itself. Stores and services never navigate.
class Navigator {
public:
    using VerseTextOpener = std::function<void(const VerseTextRequest&)>;

    virtual ~Navigator() = default;

    /// One of `tabIndex`. The tab is shown again after a restart.
    virtual void showTab(int index) = 0;
    /// Makes the passage the selected one and shows the tab where work on it goes on.
    virtual void openPassage(const Pericope& pericope) = 0;
    /// Opens the take on the Refine tab, and marks its comments as seen.
    virtual void openInRefine(const TranslationRecording& take) = 0;
    /// Shows the Translate tab on the passage, which then opens a section of the take's text.
    virtual void openVerseText(const Pericope& pericope, const TranslationRecording& take,
                               const QString& section) = 0;
    /// Shows where a reference was found among the local work.
    virtual void openLocalOccurrence(const LocalReferenceHit& hit) = 0;
    /// Shows the Choose tab on the collection's projects, until a project is chosen.
    virtual void enterCollectionView(const QString& id) = 0;
    /// Shows the tab that imports a file from outside, which then takes it.
    virtual void importFile(const QString& path) = 0;

    /// The Translate tab opens what is asked of it while `owner` lives. A request waits until there
    /// is an opener and the tab is the shown one, and is given once.
    virtual void setVerseTextOpener(QObject* owner, VerseTextOpener open) = 0;

    /// Opens the Get Content page over everything; `onClosed` runs once it has closed.
    virtual void showGetContent(const GetContentLink& link,
                                std::function<void()> onClosed = {}) = 0;

    virtual void showAppInfoSheet() = 0;
    virtual void
    showBackupRecoverySheet(BackupRecoveryTab initialTab = BackupRecoveryTab::local) = 0;
    virtual void showProjectSelectorSheet() = 0;
    virtual void showProjectKeyTerms() = 0;
    /// The quick form of the active project's brief, after asking whether to discard an
    /// unfinished interview.
    virtual void showBriefQuickStart() = 0;
    /// The choice between the quick brief and the whole interview, as the assistant's start.
    virtual void showAssistOnboarding() = 0;
};

} // namespace orvel
