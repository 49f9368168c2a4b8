#pragma once

#include "models/guides/fia_records.h"
#include "views/speech/sentence_spans.h"

#include <functional>

// The parts of a study step's HTML: its plain text, with the key terms that it marks as links.

namespace orvel {

class FiaContentService;

/// Called with the label of a key-term link and the term it names, if one is installed.
using KeyTermTapHandler =
    std::function<void(const QString& label, const std::optional<FiaKeyTerm>&)>;

/// How key terms are found and what a tap on one does. Without a lookup by name and a tap
/// handler, key terms are plain text.
struct KeyTermLinks {
    std::function<std::optional<FiaKeyTerm>(const QString& tid)> lookupByTid;
    std::function<std::optional<FiaKeyTerm>(const QString& name)> lookupByName;
    KeyTermTapHandler onKeyTermTap;
};

/// Links that look terms up in the installed study guides, in `language` first when given.
[[nodiscard]] KeyTermLinks keyTermLinksFrom(const FiaContentService& guides,
                                            std::optional<QString> language,
                                            KeyTermTapHandler onKeyTermTap);

/// The look of a key-term link.
[[nodiscard]] TextStyle keyTermLinkStyle();

/// The text of `html` without its tags, with each key term it marks as a link part. A span marker
/// is always a link; an anchor to "#t" and a number is one only when that term is installed.
[[nodiscard]] QList<SentenceRichPart> keyTermRichParts(const QString& html,
                                                       const KeyTermLinks& links = {});

/// A key term that some HTML marks: its label, and its number when an anchor marks it.
struct KeyTermMention {
    std::optional<QString> tid;
    QString label;

    friend bool operator==(const KeyTermMention&, const KeyTermMention&) = default;
};

/// The key terms that `html` marks, each once.
[[nodiscard]] QList<KeyTermMention> keyTermMentions(const QString& html);

/// Links that answer for `mentions` as `links` does now, and find no other term: for work on a
/// worker, which may not ask the study guides itself.
[[nodiscard]] KeyTermLinks keyTermLinksFor(const QList<KeyTermMention>& mentions,
                                           const KeyTermLinks& links);

/// Removes the white space before the first part and after the last, where they are text.
[[nodiscard]] QList<SentenceRichPart> trimEdgeWhitespace(QList<SentenceRichPart> parts);

/// The spans of parts without a highlight, cut at the sentences of their own text.
[[nodiscard]] QList<SentenceSpan> plainRichSpans(const TextStyle& style,
                                                 const QList<SentenceRichPart>& parts);

} // namespace orvel
