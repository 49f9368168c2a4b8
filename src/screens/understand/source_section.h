#pragma once

#include "models/references/reference_audio.h"
#include "providers/takes/take_queries.h"
#include "utils/task.h"
#include "utils/text.h"

#include <QWidget>

namespace orvel {

class DeletedTakeBox;
class KeyedColumn;
class Label;
class ReferenceAudioPlayer;
class SectionHeader;
class SourceEngines;
class UnderstandFrame;
class UserImageStrip;
struct UnderstandContext;
struct UnderstandPassageContent;

/// The take shown in the focus view, when the focus key is a source's.
[[nodiscard]] std::optional<QString> focusedSourceId(const std::optional<QString>& focusKey);

/// The player of one source take, with its own engine. The focused copy fills its sheet and
/// offers no focus button.
[[nodiscard]] ReferenceAudioPlayer* makeSourcePlayer(const UnderstandContext& app,
                                                     UnderstandFrame& frame, SourceEngines& engines,
                                                     const ReferenceAudio& reference,
                                                     bool focused = false);
/// Gives a source player that lives on the new reference, its pin and its actions.
void updateSourcePlayer(ReferenceAudioPlayer& player, const UnderstandContext& app,
                        UnderstandFrame& frame, SourceEngines& engines,
                        const ReferenceAudio& reference, bool focused = false);

/// Sends a source take's audio file on, under a name made of its date, label, passage and project.
[[nodiscard]] QCoro::Task<> shareSourceRecording(const UnderstandContext& app, QObject* owner,
                                                 TranslationRecording take);

/// A source take in the bin, dimmed, which can be restored or deleted for good.
class DeletedSourceRow : public QWidget {
    Q_OBJECT

public:
    DeletedSourceRow(const UnderstandContext& app, QString takeId);

    /// `place` is its place among the deleted sources that a reader would otherwise hear alike.
    void setTake(const TranslationRecording& take, PlaceAmongAlike place);
    /// What its row shows of the take, and what a reader hears: its name, else its project's.
    [[nodiscard]] static QString shownName(const UnderstandContext& app,
                                           const TranslationRecording& take);

private:
    const UnderstandContext& _app;
    Label* _name;
    DeletedTakeBox* _box;
};

/// The project's own source recordings of the passage: a player for each, the user's pictures of
/// the passage below them, and the deleted ones. Its players live as long as their takes are
/// listed, so an update never interrupts one.
class SourceSection : public QWidget {
    Q_OBJECT

public:
    SourceSection(const UnderstandContext& app, UnderstandFrame& frame, SourceEngines& engines);

    void update(const UnderstandPassageContent& content);

private:
    void showDeleted(const TakeList& deleted);

    const UnderstandContext& _app;
    UnderstandFrame& _frame;
    SourceEngines& _engines;
    SectionHeader* _header;
    KeyedColumn* _players;
    UserImageStrip* _images;
    KeyedColumn* _deleted;
};

} // namespace orvel
