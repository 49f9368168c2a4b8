#pragma once

#include "models/articles/dictionary_entry.h"
#include "models/coverage/local_reference.h"
#include "models/resource_references/resource_reference.h"
#include "views/content_views/rich_blocks.h"

// Notes HTML as blocks of styled parts, with links to passages and to other articles.

namespace orvel {

/// Makes links to passages that can be heard or read on this install.
struct PassageReferenceHandler {
    std::function<std::optional<LocalReferenceHit>(const QString& address)> resolve;
    std::function<void(const LocalReferenceHit&)> open;
};

struct NotesLinks {
    std::optional<ResourceReferenceHandler> resources;
    std::optional<PassageReferenceHandler> passages;
    QColor linkColor = colors::primary;
    /// Passage links are addresses of this host.
    QString shortLinkHost;
};

/// A shown block of notes: a heading, a paragraph, a quotation or one list item.
struct NotesBlock {
    QString innerHtml;
    TextStyle baseStyle;
    QList<SentenceRichPart> parts;
    RichBlock layout;
};

/// The styled parts of the HTML inside a paragraph, quotation or list item. Markup that the HTML
/// writes escaped is left out, unless `escapedMarkupIsText`: then it shows as the characters it
/// is, as a person's words must.
[[nodiscard]] QList<SentenceRichPart> notesInlineParts(const QString& html,
                                                       const TextStyle& baseStyle,
                                                       const NotesLinks& links,
                                                       bool escapedMarkupIsText = false);

/// The shown blocks of `html`, which holds no division tags, in order.
[[nodiscard]] QList<NotesBlock> notesBlocks(const QString& html, const NotesLinks& links,
                                            bool escapedMarkupIsText = false);

} // namespace orvel
