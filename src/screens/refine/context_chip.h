#pragma once

#include "views/kit/controls/pressable.h"
#include "views/kit/layout/surface.h"
#include "views/kit/theme/icon.h"
#include "views/kit/theme/text_style.h"
#include "views/kit/ui.h"

namespace orvel {

class Label;

struct ContextChipOptions {
    Icon icon = Icon::None;
    QColor iconColor;
    /// Laid thinly behind it.
    QColor tint;
    TextStyle style = type::bodySmall.italic();
    Callback onClose;
};

/// A band over the composer that says what the comment is about. It starts hidden.
class ContextChip : public Surface {
    Q_OBJECT

public:
    ContextChip(const Ui& ui, const ContextChipOptions& options);

    /// Without a text it hides. `heading` goes before it, in bold. Both may come with a comment
    /// from another install: the text shows on one line and only its beginning when it is long,
    /// and neither shows a control character or an override that would turn it around.
    void set(const std::optional<QString>& text, const QString& heading = {});

private:
    Label* _heading;
    Label* _text;
};

} // namespace orvel
