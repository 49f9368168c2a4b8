#pragma once

#include "models/articles/dictionary_entry.h"

#include <QList>

#include <optional>

namespace orvel {

/// The articles reached by following links inside an article sheet, with the place in each, so
/// that going back shows every article where the reader left it. The oldest steps go once it
/// holds `limit`.
class ArticleFollowHistory {
public:
    struct Frame {
        DictionaryEntry article;
        /// The scroll offset of the article's body, in logical pixels.
        double offset = 0;

        bool operator==(const Frame&) const = default;
    };

    static constexpr int limit = 24;

    [[nodiscard]] const QList<Frame>& frames() const { return _frames; }
    [[nodiscard]] bool isEmpty() const { return _frames.isEmpty(); }
    /// Going back is possible: the page buttons give way to a back button.
    [[nodiscard]] bool canGoBack() const { return _frames.size() >= 2; }
    /// The article shown: the last followed one, else the page's own.
    [[nodiscard]] const DictionaryEntry& current(const DictionaryEntry& pageArticle) const;

    /// Whether following `target` from what shows changes anything: not the same article, and
    /// one with text.
    [[nodiscard]] bool mayFollow(const DictionaryEntry& pageArticle,
                                 const DictionaryEntry& target) const;
    /// Remembers `offset` for the article shown and moves on to `target`, at its top.
    void follow(const DictionaryEntry& pageArticle, double offset, const DictionaryEntry& target);
    /// Returns to the article before, and gives the offset to restore; none when there is no
    /// article to go back to. Back on the page's own article, the history is cleared.
    std::optional<double> goBack(const DictionaryEntry& pageArticle);
    void clear() { _frames.clear(); }

private:
    QList<Frame> _frames;
};

} // namespace orvel
