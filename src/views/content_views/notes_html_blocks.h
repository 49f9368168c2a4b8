#pragma once

#include "models/content_text/html_markup.h"

#include <QList>
#include <QString>

#include <atomic>
#include <optional>

// Where the blocks of notes HTML lie, in the HTML and in its display text.

namespace orvel {

/// A heading, paragraph, quote or list, with its inner HTML.
struct NotesHtmlBlock {
    QString tag;
    QString attributes;
    QString innerHtml;
    /// Where its opening tag begins and where its closing tag ends.
    qsizetype begin = 0;
    qsizetype end = 0;
};

/// Without its division tags, which group blocks but show nothing.
[[nodiscard]] QString withoutDivisionTags(const QString& html);

/// The blocks at the top level of `html`, which holds no division tags. Parsing stops at a block
/// that is never closed.
[[nodiscard]] QList<NotesHtmlBlock> notesHtmlBlocks(const QString& html);

/// Where the closing tag of the `tag` opened just before `position` begins, past any of the same
/// name nested in it; -1 when there is none.
[[nodiscard]] qsizetype findClosingTag(const QString& html, const QString& tag, qsizetype position);

/// The items of a list's inner HTML, each with where it ends in that HTML.
[[nodiscard]] QList<ClosedHtmlElement> notesListItems(const QString& listHtml);

/// The text without the lines of mere horizontal white space at its start.
[[nodiscard]] QString skipInterBlockFiller(const QString& text);

/// For each shown block (headings, paragraphs, quotes and list items, in order), where its text
/// starts in the display text of `html`; none where it cannot be placed.
[[nodiscard]] QList<std::optional<int>> notesBlockDisplayStarts(const QString& html,
                                                                bool dropOriginalScripts);
/// The same, apart from the window's thread: it gives up, with the starts found so far, as soon
/// as `stopped` is set.
[[nodiscard]] QList<std::optional<int>> notesBlockDisplayStarts(const QString& html,
                                                                bool dropOriginalScripts,
                                                                const std::atomic<bool>& stopped);

/// Moves a block's start past the empty lines between blocks when its text lies just after them.
[[nodiscard]] int renderedBlockOrigin(const QString& blockText, int start,
                                      const QString& displayText);

} // namespace orvel
