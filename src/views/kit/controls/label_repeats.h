#pragma once

#include <QString>

namespace orvel {

class Label;

/// Whether `words` stand in `text` as words of their own: a count "5" is not said by "Comments,
/// 15", nor "Recording 1" by "Recording 10".
[[nodiscard]] bool saysAsWords(const QString& text, const QString& words);

// Whether a kit text only says again what a reader hears already from what holds it; such a text
// is no item of its own.

/// Whether `label`, whose name is `name`, only says again the name of the sheet, dialog or page
/// that it heads, which a reader hears as it comes into it: its title, or the heading that names a
/// dialog without one. A text further down that says the same is heard.
[[nodiscard]] bool repeatsItsLayer(const Label& label, const QString& name);

/// Whether `label`, whose name is `name`, only says again what the control that holds it speaks as
/// its name or description, deep among the control's own buttons, where the control cannot leave
/// it out as it does a text that is wholly its own.
[[nodiscard]] bool repeatsItsControl(const Label& label, const QString& name);

} // namespace orvel
