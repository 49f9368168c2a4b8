#pragma once

#include "views/context/state_refresher.h"
#include "views/context/view_context.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/theme/text_block.h"

namespace orvel {

class FlexLayout;
class Label;
struct RefineComment;

struct IdentityLabelOptions {
    /// An empty one shows nothing.
    QString authorFingerprint;
    /// The author came in with imported work and is not verified.
    bool imported = false;
    std::optional<TextStyle> style;
    /// No icon at 0 or less.
    int iconSize = 12;
    QColor color = colors::onSurfaceVariant;
    /// The name in bold, with the fingerprint small and faint after it.
    bool compact = false;
};

/// Names the author of a piece of work by display name and fingerprint words. A tap shows both in
/// full.
class IdentityLabel : public Tappable {
    Q_OBJECT

public:
    using Options = IdentityLabelOptions;

    IdentityLabel(const ViewContext& app, const Options& options);
    [[nodiscard]] static IdentityLabel* forComment(const ViewContext& app, const QColor& color,
                                                   const RefineComment& comment,
                                                   const std::optional<TextStyle>& style = {});

    void set(const Options& options);

private:
    void refresh();
    /// Empty for an author whose name is not known, or not to be trusted.
    [[nodiscard]] QString authorName() const;
    [[nodiscard]] QList<TextSpan> spansFor(const QString& name, const QColor& color) const;
    /// Between the name and the fingerprint.
    [[nodiscard]] QString separator() const;

    const ViewContext& _app;
    Options _options;
    FlexLayout* _iconPlace;
    Label* _text;
    StateRefresher _refresher{_app, this, Topic::identities, [this] { refresh(); }};
};

/// Opens the sheet with an author's whole fingerprint. `name` may be empty.
void showIdentityDetail(const Ui& ui, const QString& name, const QString& fingerprint);

} // namespace orvel
