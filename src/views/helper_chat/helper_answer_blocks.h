#pragma once

#include "views/content_views/rich_blocks.h"
#include "views/kit/lists/listed_column.h"

#include <atomic>

namespace orvel {

/// An answer longer than this is shown as blocks that a worker makes from it: read and laid out
/// whole on the window's thread, at each width that it is measured at, one of megabytes held the
/// window for many seconds.
inline constexpr qsizetype longAnswerLength = charactersListedAtOnce;

/// Whether `answer` shows as blocks made on a worker: a long answer does, unless it holds formulas
/// and is no longer than the assistant answers, for blocks cannot typeset them. Longer ones come
/// only from conversations stored before answers had a limit.
[[nodiscard]] bool showsAsBlocks(const QString& answer);

/// About how long the opening of a long answer is, which is laid out on the window's thread.
inline constexpr qsizetype answerOpeningLength = 2'000;

/// A long answer as it is shown, and its text as a reader hears it and as it is copied whole.
struct AnswerBlocks {
    QList<RichBlock> blocks;
    QString plainText;
};

/// The blocks of the Markdown answer `markdown` in `style`, with the looks that the formatted
/// answer gives its words, lists, quotations, code and tables. Formulas show as their source.
/// Paragraphs of one look are joined into blocks of tens of thousands of characters, which are
/// laid out on a worker; an answer that would still make hundreds of blocks, or lay out more than
/// a frame's worth of them on the window's thread, shows as plain paragraphs with their list signs.
/// Safe to call on a worker, which gives up soon once `stopped` is set.
[[nodiscard]] AnswerBlocks answerBlocks(const QString& markdown, const TextStyle& style,
                                        const std::atomic<bool>* stopped = nullptr);

/// The first paragraphs of `markdown`, about a screenful, which show at once while the whole answer
/// is made: `answerOpeningLength` characters or a little more, and at most four times as many. Cut
/// where a worker would cut it in parts too, so that it shows as it will.
[[nodiscard]] QString answerOpening(const QString& markdown);

} // namespace orvel
