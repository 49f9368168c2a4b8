#pragma once

#include "models/assist/brief_history.h"
#include "views/kit/theme/text_style.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

namespace orvel {

class AppLocalizations;
class FlexLayout;
class IconButton;
class RichBlockColumn;

/// A run of the brief's words in one look.
struct BriefTextRun {
    QString text;
    TextStyle style;
};

/// The runs one under the other, selectable as one text. The team's words may run to megabytes, so
/// they are laid out away from the window's thread. What is copied passes through `copyFilter`.
[[nodiscard]] RichBlockColumn* briefTextRuns(const QList<BriefTextRun>& runs,
                                             std::function<QString(QString)> copyFilter = {});

/// A line of a list, `prefix` and then `item`, whose prefix stands on the interface's side whatever
/// the item's own direction. An item that would turn its line round is set apart, and a mark of the
/// interface's direction leads the line; the lines of a list share one paragraph, so every one
/// needs its own. `direction` is the interface's, given so that a worker can make the lines.
[[nodiscard]] QString briefListLine(const QString& prefix, const QString& item,
                                    Qt::LayoutDirection direction);
/// Whether the lines of `items` are long enough in all to be made on a worker: setting apart each
/// of tens of thousands of items takes a frame or more.
[[nodiscard]] bool briefListMadeApart(const QStringList& items);
/// `copied`, lines of `briefListLine` or parts of them, without the marks that it added. `prefix`
/// was one character and a space.
[[nodiscard]] QString withoutListLineMarks(QString copied);

/// A labelled field of the brief, its text selectable. Hidden while the text is empty.
class BriefTextSection final : public QWidget {
    Q_OBJECT

public:
    BriefTextSection(const QString& label, const QString& text);
};

/// A labelled list of the brief, one bullet line per item. Hidden while the list is empty. The
/// lines of a long list are made on a worker, and show once they come.
class BriefListSection final : public QWidget {
    Q_OBJECT

public:
    BriefListSection(const QString& label, const QStringList& items);

private:
    [[nodiscard]] QCoro::Task<> makeLines(QStringList items, Qt::LayoutDirection direction);
    void showLines(QString lines);

    RichBlockColumn* _lines;
};

/// The six fields of the brief, in the order in which every brief screen shows them.
void addBriefSections(FlexLayout& column, const TranslationBrief& brief,
                      const AppLocalizations& l10n);

/// How many turns of `turns` a conversation makes at a time as it is read: as many as hold about
/// as many characters as a screenful of short turns would, so that one of long pasted answers
/// does not make and lay out hundreds of thousands of them in one turn of the window.
[[nodiscard]] int turnsListedAtOnce(const QList<BriefTurn>& turns);

/// One message of an interview. A user's sits at the end of the line, the assistant's at the
/// start. With a speak action it offers to read itself aloud.
class BriefTurnBubble final : public QWidget {
    Q_OBJECT

public:
    BriefTurnBubble(const BriefTurn& turn, const AppLocalizations& l10n,
                    std::function<void()> speak = {}, bool speaking = false);

    /// Offers to stop while the message is being read, else to read it.
    void setSpeaking(bool speaking, const AppLocalizations& l10n);
    /// Makes it a message that has just come, which screen readers speak once it first shows.
    /// Called before it first shows.
    void announceWhenShown();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString _text;
    QWidget* _bubble;
    IconButton* _speaker = nullptr;
};

} // namespace orvel
