#pragma once

#include "views/content_views/notes_rich_parts.h"
#include "views/kit/refresher.h"

#include <QCoro/QCoroTask>

#include <atomic>
#include <memory>

namespace orvel {

class NotesTextCache;
class TtsService;
struct TtsReading;

struct OtnRichContentOptions {
    QString html;
    /// Given the spoken text of a tapped block, while nothing of this text is being read.
    std::function<void(const QString&)> onBlockTap;
    /// The text that the read-aloud service is given for this content.
    QString spokenText;
    /// Given the index of a spoken sentence.
    std::function<void(int)> onSentenceTap;
    /// Else the direction of the content language, else that of the surroundings.
    std::optional<Qt::LayoutDirection> textDirection;
    /// Taken as the sentence being spoken while the service reports none.
    int spokenIndexOverride = -1;
    /// Leaves Greek and Hebrew quotations out of the display and spoken texts.
    bool dropOriginalScripts = false;
    QString contentLanguage;
    /// Shows markup that the HTML writes escaped as the characters it is: for words that people
    /// wrote, where content's escaped markup is left out.
    bool escapedMarkupIsText = false;
    NotesLinks links;
    /// Remembers the plain texts of a passage's notes; they are computed afresh without it.
    NotesTextCache* textCache = nullptr;
};

/// The blocks that show notes, with the speech service as it is now. `starts` are the display
/// offsets of the blocks, from `notesBlockDisplayStarts`.
[[nodiscard]] QList<RichBlock> otnRichBlocks(const OtnRichContentOptions& options,
                                             const QList<NotesBlock>& blocks,
                                             const QList<std::optional<int>>& starts,
                                             const TtsService& tts);
/// As above, with what the speech service was reading: a worker may build them so.
[[nodiscard]] QList<RichBlock> otnRichBlocks(const OtnRichContentOptions& options,
                                             const QList<NotesBlock>& blocks,
                                             const QList<std::optional<int>>& starts,
                                             const TtsReading& reading);

/// Notes, articles and explanations: headings, paragraphs, quotations and lists with passage and
/// article links. While the text is read aloud, the sentence being spoken is highlighted and kept
/// in view, and a tap on a sentence reads from there. A long text is marked up apart from the
/// window's thread, and shows as it was until that has ended.
class OtnRichContent : public QWidget {
    Q_OBJECT

public:
    using Options = OtnRichContentOptions;

    OtnRichContent(const Ui& ui, const TtsService& tts, Options options);
    /// Stops the placing of its blocks, which nobody will see.
    ~OtnRichContent() override;

    void setOptions(Options options);
    /// Takes how `options` read the text, its spoken text, the sentence that stands in for the one
    /// spoken and the tap on a sentence, and keeps the rest: the same text keeps its blocks, whose
    /// finding is what costs.
    void setReading(const Options& options);
    [[nodiscard]] const RichBlockColumn& blocks() const { return *_column; }
    /// Where each block's text starts in the display text, once it is known: none for a moment
    /// after a long text arrives, while its blocks are placed apart from the window's thread.
    [[nodiscard]] std::optional<QList<std::optional<int>>> blockStarts() const;

private:
    /// None when it is the surroundings'.
    [[nodiscard]] static std::optional<Qt::LayoutDirection> textDirectionOf(const Options& options,
                                                                            const QString& html);
    [[nodiscard]] bool buildsApart() const;
    void refresh();
    void show(const QList<RichBlock>& blocks, std::optional<Qt::LayoutDirection> direction);
    /// Builds the blocks of a long text on a worker, as the speech service is now, and shows them.
    [[nodiscard]] QCoro::Task<> buildBlocks();
    /// Finds the blocks of a long text on a worker, with its links resolved here.
    [[nodiscard]] QCoro::Task<> findBlocks();
    /// Places the blocks of a long text on a worker, then marks sentences in them.
    [[nodiscard]] QCoro::Task<> placeBlocks(QString html, bool dropOriginalScripts,
                                            quint64 generation,
                                            std::shared_ptr<std::atomic<bool>> stopped);

    const TtsService& _tts;
    Options _options;
    /// Parsed once for each text: links are resolved here, not on every sentence.
    QList<NotesBlock> _blocks;
    /// Whether `_blocks` are of the text and links as they are now; a long text's are found apart.
    bool _blocksFound = false;
    /// Rises with each text and links, so that blocks found for earlier ones are dropped.
    quint64 _blocksGeneration = 0;
    QList<std::optional<int>> _starts;
    bool _startsKnown = false;
    /// Counts the texts whose blocks were placed: a placing that a newer text overtook is dropped.
    quint64 _startsGeneration = 0;
    bool _placing = false;
    /// Set when the placing under way is of no more use, so that the worker stops.
    std::shared_ptr<std::atomic<bool>> _placingStopped = std::make_shared<std::atomic<bool>>(false);
    /// While a worker builds the blocks; a refresh meanwhile builds them again once it is done.
    bool _building = false;
    bool _buildAgain = false;
    /// Rises with each text, so that blocks built for an earlier one are not shown.
    quint64 _buildGeneration = 0;
    RichBlockColumn* _column;
    Refresher _refresher;
};

} // namespace orvel
