#pragma once

#include "views/kit/controls/pressable.h"
#include "views/kit/theme/icon.h"

#include <QWidget>

namespace orvel {

class IconView;
class Label;
struct ViewContext;

struct ResourceActionButtonOptions {
    Icon icon = Icon::None;
    QString label;
    QColor color;
    /// Without one the tile is grey and takes no taps.
    Callback onTap;
};

/// A large square tile of a way to get resources: an icon and a word in its colour.
class ResourceActionButton : public Tappable {
    Q_OBJECT

public:
    using Options = ResourceActionButtonOptions;

    explicit ResourceActionButton(const Options& options);

    void set(const Options& options);

private:
    IconView* _icon;
    Label* _label;
};

/// What the study list says when nothing at all is installed or recorded for a passage: the way
/// to download content and, outside a review project, the way to start translating.
class NoResourcesPrompt : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        Callback download;
        Callback translate;
    };

    NoResourcesPrompt(const ViewContext& app, Actions actions);

    /// Offline, the download tile is grey and does nothing.
    void setOnline(bool online);
    void setOffersTranslate(bool offers);

private:
    void refresh();

    const ViewContext& _app;
    Actions _actions;
    bool _online = true;
    Label* _title;
    ResourceActionButton* _download;
    ResourceActionButton* _translate;
};

/// The Refine tab's panel of pinned references while none is pinned: the way to pin some.
class NoPinnedItemsHint : public QWidget {
    Q_OBJECT

public:
    explicit NoPinnedItemsHint(const ViewContext& app);
};

} // namespace orvel
