#pragma once

#include "models/takes/translation_recording.h"
#include "support/app/test_app.h"
#include "support/ui/accessible_controls.h"

#include <QStringList>

class QWidget;

namespace orvel {

class LayerStack;

using test::accessibleNameOf;
using test::focusedName;

LayerStack& layersOf(test::TestApp& app);
/// What a screen reader or the keyboard alone cannot use of the sheet, page or tab on top.
QStringList faultsOf(test::TestApp& app);

/// Views a collection, "Lake", of two projects named "north" and "south", with a take of Mark
/// 1:1–8 each unless `withTakes` is false.
void viewCollection(test::TestApp& app, bool withTakes = true);

/// The study tab's cards of Mark 1:1–8, from the fixture's Bible, guide and notes.
void showStudyCards(test::TestApp& app);
/// An elder's affirmed source recording of the take's passage, which the study tab plays.
void addElderSource(test::TestApp& app, const TranslationRecording& take);

} // namespace orvel
