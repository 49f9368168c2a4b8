#pragma once

#include "models/comments/refine_comment.h"
#include "screens/refine/refine_context.h"
#include "services/refine/voice_note_player.h"
#include "utils/task.h"
#include "views/kit/controls/pressable.h"

namespace orvel {

class FlexLayout;
class FlowLayout;

/// What a bubble asks of the screen around it.
struct BubbleActions {
    std::function<void(const RefineComment&)> playReference;
    std::function<void(const RefineComment&)> openQuote;
    std::function<void(const RefineComment&)> reply;
};

/// One comment of a thread. Its voice note plays on while the comment changes around it.
class CommentBubble : public Tappable {
    Q_OBJECT

public:
    CommentBubble(const RefineContext& app, BubbleActions actions);
    ~CommentBubble() override;

    /// A read-only comment can be heard and followed, but not answered, reacted to or removed.
    void setComment(const RefineComment& comment, bool isReadOnly);
    [[nodiscard]] bool isMine() const { return _shown.authorship == CommentAuthorship::mine; }
    void pauseVoiceNote() { _voiceNote.pause(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// All that the bubble's look depends on.
    struct Shown {
        RefineComment comment{.createdAt = {}};
        CommentAuthorship authorship = CommentAuthorship::mine;
        bool isReadOnly = false;
        QString time{};
        QString language{};
        /// Of the take that the comment is about, whose times it shows only as far as they go.
        qint64 takeDurationMs = 0;

        bool operator==(const Shown&) const = default;
    };

    void showContent();
    void showFooter();
    void fillFooter();
    [[nodiscard]] QWidget* createReferenceChip();
    [[nodiscard]] QWidget* createQuoteBlock();
    [[nodiscard]] QWidget* createImages() const;
    [[nodiscard]] QWidget* createAuthorLabel() const;
    [[nodiscard]] QWidget* createReactionChip(const QString& emoji);

    void showRemoveSheet();
    QCoro::Task<> pickReaction();
    void toggleReaction(const QString& emoji);

    const RefineContext& _app;
    BubbleActions _actions;
    Shown _shown;
    VoiceNotePlayer _voiceNote;
    FlexLayout* _content;
    FlowLayout* _footer;
    QWidget* _contentView;
};

} // namespace orvel
