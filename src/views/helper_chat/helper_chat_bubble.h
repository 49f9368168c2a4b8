#pragma once

#include "models/assist/helper_chat_thread.h"
#include "views/kit/controls/pressable.h"

#include <QWidget>

#include <optional>

namespace orvel {

class AppLocalizations;
class IconButton;
class IconView;
class MarkdownText;
class OrvelSelectableRegion;
class Surface;

struct HelperChatBubbleActions {
    /// Reads an answer aloud, or stops it.
    Callback onPlay;
    /// Opens the turn's actions; also a secondary click on the bubble.
    Callback onMore;
};

/// One turn of the chat. The user's sits at the end of the line as plain text, the helper's at
/// the start as formatted text that can be read aloud. Both can be selected.
class HelperChatBubble final : public QWidget {
    Q_OBJECT

public:
    HelperChatBubble(const HelperTurn& turn, HelperChatBubbleActions actions);

    /// Shows the turn as it now is; `playing` while its answer is being read aloud.
    void update(const HelperTurn& turn, bool playing, const AppLocalizations& l10n);
    /// Makes it an answer that has just come, which screen readers speak once it first shows.
    /// Called before it first shows.
    void announceWhenShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    /// The text as a reader hears it, without its markup.
    [[nodiscard]] QString shownText() const;

    HelperChatBubbleActions _actions;
    bool _isUser;
    Surface* _bubble;
    OrvelSelectableRegion* _plain = nullptr;
    MarkdownText* _formatted = nullptr;
    IconButton* _play = nullptr;
    IconButton* _more;
    IconView* _star;
    /// What the bubble shows now, so that a chat of thousands of turns redraws only what changed.
    struct Shown {
        QString text;
        bool pinned = false;
        bool playing = false;
        QString language;

        bool operator==(const Shown&) const = default;
    };
    std::optional<Shown> _shown;
    /// It is an answer that has just come, which a reader hears by its text.
    bool _arrives = false;
};

} // namespace orvel
