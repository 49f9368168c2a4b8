#pragma once

#include "views/kit/theme/text_block.h"

#include <QHash>

#include <memory>

namespace orvel {

/// Texts of the resource list laid out once for each place, width and direction: the rows in view
/// are painted again on every change of any row, and laying out their texts is most of that. Each
/// place stands for one style and flow, which its caller keeps the same.
class TextBlockMemo {
public:
    [[nodiscard]] const TextBlock& block(int place, const QString& text, const TextStyle& style,
                                         int width, const TextFlow& flow,
                                         Qt::LayoutDirection direction) const;
    void clear() { _blocks.clear(); }

private:
    mutable QHash<QString, std::shared_ptr<const TextBlock>> _blocks;
};

} // namespace orvel
