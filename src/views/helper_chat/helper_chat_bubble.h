#pragma once

#include "models/assist/helper_chat_thread.h"
#include "views/kit/controls/pressable.h"

#include "utils/task.h"

#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>

namespace orvel {

class AppLocalizations;
class FlexLayout;
class IconButton;
class IconView;
class MarkdownText;
class OrvelSelectableRegion;
class RichBlockColumn;
class Surface;

struct HelperChatBubbleActions {
    /// Reads an answer aloud, or stops it.
    Callback onPlay;
    /// Opens the turn's actions; also a secondary click on the bubble.
    Callback onMore;
};

/// One turn of the chat. The user's sits at the end of the line as plain text, the helper's at
/// the start as formatted text that can be read aloud. Both can be selected. A long answer is made
/// into blocks on a worker, and shows its first paragraphs until they come.
class HelperChatBubble final : public QWidget {
    Q_OBJECT

public:
    /// Given the turn as it is made, which a long answer is told by.
    HelperChatBubble(const HelperTurn& turn, HelperChatBubbleActions actions);
    /// Stops the making of a long answer that nobody will see.
    ~HelperChatBubble() override;

    /// Shows the turn as it now is; `playing` while its answer is being read aloud.
    void update(const HelperTurn& turn, bool playing, const AppLocalizations& l10n);
    /// Makes it an answer that has just come, which screen readers speak once it first shows.
    /// Called before it first shows.
    void announceWhenShown();

    /// The text as a reader hears it, without its markup.
    [[nodiscard]] QString shownText() const;
    /// Whether it shows its whole text: a long answer shows its opening until a worker has made
    /// the rest.
    [[nodiscard]] bool isWhole() const { return !_long || _longMade; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showText(const QString& text);
    /// A column for the long answer, which takes a secondary click to the turn's actions.
    [[nodiscard]] RichBlockColumn* newLongAnswer();
    /// Shows the answer's first paragraphs, and the whole once a worker has made it.
    void showLongAnswer(const QString& markdown);
    [[nodiscard]] QCoro::Task<> makeLongAnswer(QString markdown, quint64 generation,
                                               std::shared_ptr<std::atomic<bool>> stopped);
    /// Gives what a reader hears of the turn, once its text is known or has changed.
    void nameFor(const QString& shown);

    HelperChatBubbleActions _actions;
    bool _isUser;
    Surface* _bubble;
    /// The text over the turn's buttons.
    FlexLayout* _content;
    OrvelSelectableRegion* _plain = nullptr;
    MarkdownText* _formatted = nullptr;
    RichBlockColumn* _long = nullptr;
    /// What the long answer shows, as a reader hears it.
    QString _longText;
    /// Rises with each text given to the long answer: blocks made for an earlier one are dropped.
    quint64 _longGeneration = 0;
    bool _longMade = false;
    Qt::LayoutDirection _longDirection = Qt::LeftToRight;
    /// Set when what a worker is making of the long answer is of no more use, so that it stops.
    std::shared_ptr<std::atomic<bool>> _longStopped = std::make_shared<std::atomic<bool>>(false);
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
