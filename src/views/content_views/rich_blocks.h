#pragma once

#include "models/spoken_text/display_sentences.h"
#include "views/speech/sentence_spans.h"

#include <QWidget>

#include <functional>

namespace orvel {

class AutoScrollIntoView;
class Label;
class ListingTail;
class SentenceText;

/// One block of content text as it is drawn: its spans, its place, and the sentence that it keeps
/// in view.
struct RichBlock {
    QList<SentenceSpan> spans;
    int spaceAbove = 2;
    int spaceBelow = 2;
    /// At the start side.
    int indent = 0;
    /// Set off as a quotation: tinted, with a bar at its start.
    bool quoted = false;
    /// The bullet or number of a list item, in a column of its own.
    QString marker;
    TextStyle markerStyle;
    /// The sentence being spoken, when it lies in this block.
    std::optional<int> activeSentence;
    /// Where that sentence starts in the block's text.
    int activeSentenceStart = 0;
};

/// Blocks of text one under the other, each of which can keep its active sentence in view. The
/// user selects in them as in one text: by dragging across blocks, by a double click on a word, or
/// all at once, and copies the selection; a click that does not travel taps as it did.
///
/// A long text of many blocks costs the same to show however long it is: only its first blocks are
/// made at first, and those up to the one being read a slice at a time, and a tail stands for the
/// others at about their height and makes more as it scrolls into view. Tab stops once in the
/// blocks, at the one whose span the keyboard chose last, and the arrows lead on from block to
/// block.
class RichBlockColumn : public QWidget {
    Q_OBJECT

public:
    RichBlockColumn();

    /// Keeps the selection while the blocks' texts stay as they were.
    void setBlocks(const QList<RichBlock>& blocks);
    void setTextDirection(Qt::LayoutDirection direction);
    /// What the user copies passes through `filter` first, which takes out what only the display
    /// added to the blocks' texts.
    void setCopyFilter(std::function<QString(QString)> filter) { _copyFilter = std::move(filter); }

    [[nodiscard]] const QList<RichBlock>& blocks() const { return _blocks; }
    [[nodiscard]] int blockCount() const { return static_cast<int>(_blocks.size()); }
    /// Null for a block that is not made yet.
    [[nodiscard]] SentenceText* blockView(int index) const;

    /// What is selected, as it is copied: the blocks' parts joined by new lines.
    [[nodiscard]] QString selectedText() const;
    void selectAll();
    void clearSelection();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    /// A place between two characters of a block's text.
    struct Place {
        int block = 0;
        int offset = 0;

        auto operator<=>(const Place&) const = default;
    };

    /// The place nearest to `position`, in a block that shows.
    [[nodiscard]] std::optional<Place> placeAt(QPoint position) const;
    /// Tells the blocks that the selection changed from them: they repaint and lay out nothing.
    void select(Place anchor, Place focus);
    [[nodiscard]] bool hasSelection() const { return _anchor != _focus; }
    /// Gives `frame`, the view of `block`, its part of the selection.
    void showSelection(int block, class RichBlockFrame& frame) const;
    /// Makes the views of the blocks up to `count`, and the tail for those after them.
    void listUpTo(qsizetype count);
    void placeTail();
    void listTowardsWanted();
    /// Keeps Tab's one stop in a block that has a span to tap.
    void keepTabStop();
    /// The arrows went on past the spans of `block`.
    void passOn(int block, int step);
    /// Hands the keyboard on to the block that the arrows went on to, once it is made.
    void goOnPassing();
    /// Brings the text at `position`, and `margin` around it, into view in whatever scrolls this,
    /// as a drag goes past its edge.
    void scrollTowards(QPoint position, int margin = 0);
    void copy() const;

    QList<RichBlock> _blocks;
    /// Of the first blocks; the tail stands for the others.
    std::vector<class RichBlockFrame*> _views;
    ListingTail* _tail = nullptr;
    /// How many blocks are made at first, and how many more each time the tail shows.
    int _perListing = 0;
    /// While the blocks up to the one being read are still being made.
    bool _listingOn = false;
    /// The block that Tab stops at; -1 while none has a span to tap.
    int _tabStop = -1;
    /// Where the arrows went on to, from which side, while the blocks up to it are being made.
    struct Passing {
        int block = 0;
        int step = 1;
    };
    std::optional<Passing> _passing;
    Qt::LayoutDirection _direction = Qt::LeftToRight;
    std::function<QString(QString)> _copyFilter;
    Place _anchor;
    Place _focus;
    QPoint _pressedAt;
    /// While the left button is down after a press that may select.
    bool _pressed = false;
    bool _dragging = false;
};

/// How the text that its blocks come from is being read aloud: its shown sentences, the one being
/// read (-1 for none), what a tap on a sentence does and the colour that marks it.
struct BlockReading {
    QList<SentenceRange> sentences;
    int active = -1;
    std::function<void(int)> onTap;
    QColor highlight;
};

/// The reading of `text`, whose taps on shown sentences reach `onSentenceTap` as spoken ones.
[[nodiscard]] BlockReading blockReading(const ReadAloudText& text,
                                        const QList<SentenceRange>& sentences, int active,
                                        const std::function<void(int)>& onSentenceTap,
                                        QColor highlight);

/// Gives `block` the spans of its sentences, which stand from `start` to `end` in the whole text,
/// and keeps the one being read in view when it lies in them.
void followReading(RichBlock& block, const TextStyle& style, const QList<SentenceRichPart>& parts,
                   const BlockReading& reading, int start, int end);

/// Gives every span without a tap of its own the same tap, so that the block answers anywhere.
[[nodiscard]] QList<SentenceSpan> tappableAsOne(QList<SentenceSpan> spans,
                                                const std::function<void()>& onTap);

} // namespace orvel
