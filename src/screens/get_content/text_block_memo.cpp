#include "screens/get_content/text_block_memo.h"

namespace orvel {
namespace {

/// Enough for every text of a few screens of rows; beyond it the memo starts again.
constexpr qsizetype mostBlocks = 1024;

} // namespace

const TextBlock& TextBlockMemo::block(int place, const QString& text, const TextStyle& style,
                                      int width, const TextFlow& flow,
                                      Qt::LayoutDirection direction) const {
    const QString key = QString::number(place) + u'/' + QString::number(width) + u'/' +
                        QString::number(static_cast<int>(direction)) + u'/' + text;
    if (const auto found = _blocks.constFind(key); found != _blocks.cend()) {
        return **found;
    }
    if (_blocks.size() >= mostBlocks) {
        _blocks.clear();
    }
    const auto made =
        std::make_shared<const TextBlock>(QList<TextSpan>{{text, style}}, width, flow, direction);
    _blocks.insert(key, made);
    return *made;
}

} // namespace orvel
