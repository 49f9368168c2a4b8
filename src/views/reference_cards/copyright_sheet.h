#pragma once

#include "views/kit/controls/icon_view.h"
#include "views/kit/layout/surface.h"

namespace orvel {

struct BibleTranslationInfo;
struct EndUserTermsContext;
class Label;

struct UsageNoteOptions {
    Icon icon = Icon::None;
    QString title;
    QString body;
    /// Without one, the note stands on a plain surface and its icon takes the primary colour.
    QColor accent;
};

/// A boxed note on what the licence of a text allows.
class UsageNote : public Surface {
    Q_OBJECT

public:
    using Options = UsageNoteOptions;

    explicit UsageNote(const Options& options);
};

/// Opens a sheet with the title, copyright and limits of an installed Bible translation. Returns at
/// once.
void showCopyrightSheet(const EndUserTermsContext& app, const BibleTranslationInfo& info);

} // namespace orvel
