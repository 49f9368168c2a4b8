#pragma once

class QWidget;

namespace orvel {

/// Moves the focus to the next or previous control inside `scope`, wrapping round at the ends. The
/// order is that of the layouts, so it is the reading order however the widgets were created.
/// The controls of `extra`, if any, come last.
void moveFocusWithin(QWidget& scope, const QWidget* extra, bool forward);

} // namespace orvel
