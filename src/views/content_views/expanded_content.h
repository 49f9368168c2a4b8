#pragma once

#include "models/guides/fia_records.h"
#include "views/content_views/key_term_parts.h"
#include "views/content_views/rich_blocks.h"
#include "views/kit/refresher.h"

#include <QCoro/QCoroTask>

namespace orvel {

class TtsService;
struct TtsReading;

struct ExpandedContentOptions {
    FiaStep step;
    /// Of the step: for the line above the text and the sentence being spoken.
    QColor color = colors::blue;
    KeyTermLinks keyTerms;
    /// Decides the spoken form of the text. May be empty.
    QString contentLanguage;
    /// Given the spoken text of a tapped paragraph.
    std::function<void(const QString&)> onBlockTap;
    /// The owner's forms of the text; derived from the step when left out.
    std::optional<QString> spokenText;
    std::optional<QString> displayText;
    /// While it speaks this text, the sentence being spoken is highlighted.
    const TtsService* ttsService = nullptr;
    /// Given the index of a spoken sentence.
    std::function<void(int)> onSentenceTap;
    Qt::LayoutDirection textDirection = Qt::LeftToRight;
};

/// The blocks that show a step, with the speech service as it is now.
[[nodiscard]] QList<RichBlock> expandedContentBlocks(const ExpandedContentOptions& options);
/// As above, for what the speech service was reading, if it is given; `options.ttsService` is
/// not asked.
[[nodiscard]] QList<RichBlock> expandedContentBlocks(const ExpandedContentOptions& options,
                                                     const std::optional<TtsReading>& reading);

/// The text of a study step, in paragraphs, with its key terms as links. While it is read aloud,
/// the sentence being spoken is highlighted and kept in view, and a tap on a sentence reads from
/// there; otherwise a tap on a paragraph may read that paragraph. A long step is worked out on a
/// worker, and shows once that has ended.
class ExpandedContent : public QWidget {
    Q_OBJECT

public:
    using Options = ExpandedContentOptions;

    ExpandedContent(const Ui& ui, Options options);

    void setOptions(Options options);
    [[nodiscard]] const RichBlockColumn& blocks() const { return *_blocks; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    QCoro::Task<> buildBlocks();

    Options _options;
    RichBlockColumn* _blocks;
    Refresher _refresher;
    QMetaObject::Connection _ttsConnection;
    /// A long step's blocks are being worked out, and are to be again once that ends.
    bool _building = false;
    bool _buildAgain = false;
    /// Counts the texts of the steps shown.
    quint64 _buildGeneration = 0;
};

} // namespace orvel
