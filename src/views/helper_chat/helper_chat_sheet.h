#pragma once

#include "models/assist/helper_chat_thread.h"
#include "models/assist/translation_brief.h"
#include "views/helper_chat/helper_chat_context.h"

#include <QCoro/QCoroTask>
#include <QPointer>

namespace orvel {

/// The chat about one take of the Refine tab.
struct RefineHelperChat {
    /// Shown while the conversation holds nothing.
    QString emptyHint;
    /// The take's name, under the title.
    QString headerSubtitle;
    /// The passage's reference, which the helper is told too.
    QString title;
    QString passageId;
    QString takeId;
    /// The take's text by verse, which the recording questions are about; none when empty.
    QString recordingText;
};

/// The chat about one passage of the study tab.
struct StudyHelperChat {
    QString emptyHint;
    QString title;
    QString passageId;
};

/// Opens the conversation about the take, made first when there is none, while `caller` is still
/// shown. Ends when the chat has closed, or at once without an active project.
QCoro::Task<> openHelperSheet(HelperChatContext app, QPointer<QWidget> caller,
                              RefineHelperChat chat);
/// The same for the conversation about the passage, which offers no questions about a take.
QCoro::Task<> openHelperStudy(HelperChatContext app, QPointer<QWidget> caller,
                              StudyHelperChat chat);

/// What one open chat shows and where it keeps its conversation.
struct HelperChatSheetOptions {
    std::optional<TranslationBrief> brief;
    HelperChatThread thread;
    /// The number of the latest version of the brief; 0 when there is none.
    qint64 briefRevision = 0;
    QString emptyHint;
    QString title;
    /// Under which the project keeps the thread.
    QString threadKey;
    QString headerSubtitle;
    QString recordingText;
};

/// Opens the chat in a tall sheet; ends when it has closed.
QCoro::Task<> showHelperChatSheet(HelperChatContext app, HelperChatSheetOptions options);

} // namespace orvel
