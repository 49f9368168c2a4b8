/*
 * Keeps a stack of frames whose last one is the article shown, while an empty stack means that the
 * page's own article shows.
 */
#include "views/understand_terms/article_follow_history.h"

namespace orvel {

const DictionaryEntry& ArticleFollowHistory::current(const DictionaryEntry& pageArticle) const {
    return _frames.isEmpty() ? pageArticle : _frames.last().article;
}

bool ArticleFollowHistory::mayFollow(const DictionaryEntry& pageArticle,
                                     const DictionaryEntry& target) const {
    return target.contentId != current(pageArticle).contentId && !target.content.isEmpty();
}

void ArticleFollowHistory::follow(const DictionaryEntry& pageArticle, double offset,
                                  const DictionaryEntry& target) {
    if (_frames.isEmpty()) {
        _frames.append({.article = pageArticle, .offset = offset});
    } else {
        _frames.last().offset = offset;
    }
    _frames.append({.article = target, .offset = 0});
    while (_frames.size() > limit) {
        // This may drop the page's own article, so going back then ends at the oldest frame left.
        _frames.removeFirst();
    }
}

std::optional<double> ArticleFollowHistory::goBack(const DictionaryEntry& pageArticle) {
    if (!canGoBack()) {
        return std::nullopt;
    }
    _frames.removeLast();
    const double offset = _frames.last().offset;
    // With the frames page and A, one step back leaves the page alone and empties the stack. A
    // trimmed stack may end on another article, which must stay because current() reads it.
    if (_frames.size() == 1 && _frames.first().article.contentId == pageArticle.contentId) {
        _frames.clear();
    }
    return offset;
}

} // namespace orvel
