/*
 * Builds the rows for live projects, resource projects, collections and deleted projects. The
 * first three share `SelectorTile`, which places the radio mark and the button for more actions
 * and shows the name. Their constructors fix what lasts as long as the tile, such as the accent
 * colour and the object name, and `set` supplies what can change. A new tile has no name until
 * `set`, or `setName` for a deleted project, is called, so that call must follow construction; it
 * can be repeated on each refresh.
 */
#include "screens/projects/project_tiles.h"

#include "l10n/app_localizations.h"
#include "models/projects/collection.h"
#include "models/projects/project.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/pills.h"
#include "views/kit/layout/flow_layout.h"
#include "views/kit/layout/surface.h"
#include "views/projects/bundle_type_icon.h"
#include "views/projects/project_type_icon.h"

namespace orvel {
namespace {

constexpr Padding tilePadding{20, 10, 4, 10};
constexpr TextStyle detailStyle = type::bodySmall.muted();

Tag* typeBadge(const AppLocalizations& l10n, ProjectType type) {
    return new Tag({.text = localizedLabel(type, l10n),
                    .icon = projectTypeIcon(type),
                    .color = colorOf(type)});
}

/// These captions are the same in every language.
QString bundleCaption(BundleType type) {
    switch (type) {
    case BundleType::refine:
        return u"Refine"_s;
    case BundleType::backTranslation:
        return u"Recording Text"_s;
    case BundleType::resources:
        return u"Resources"_s;
    case BundleType::contribute:
        return u"Contribute"_s;
    case BundleType::sync:
        return u"Sync"_s;
    case BundleType::delivery:
        return u"Delivery"_s;
    }
    // There is no default case, so a value without a caption would end up here, which is undefined
    // behaviour. A new bundle type needs its own case above.
    Q_UNREACHABLE();
}

} // namespace

SelectorTile::SelectorTile(const AppLocalizations& l10n, const QColor& accent,
                           const Callback& onTap, const Callback& onActions)
    : ListRow(
          {.padding = tilePadding,
           .decoration = {.color = colors::surfaceContainerLowest, .radius = 12, .accent = accent},
           .onTap = onTap,
           .onMenu = onActions}),
      _details(flow({.spacing = 8, .runSpacing = 4}, {})),
      _radio(iconView(Icon::RadioButtonUnchecked)),
      _more(new IconButton(
          {.icon = Icon::MoreVert, .tooltip = l10n.moreActions(), .onTap = onActions})) {
    addBelow(padded({0, 2, 0, 0}, _details));
    addTrailing(_radio);
    addTrailing(_more);
    // `setName` goes by this later: whether the radio is hidden within the tile tells it if the
    // tile can be chosen.
    _radio->setVisible(static_cast<bool>(onTap));
}

void SelectorTile::setName(const QString& name, bool isCurrent) {
    // Name and state are compared as a pair, so a tile that keeps its name but becomes current is
    // still redrawn: {A, false} differs from {A, true}. The first call always goes on, as nothing
    // has been shown yet.
    std::pair shown{name, isCurrent};
    if (_shownName == shown) {
        return;
    }
    _shownName = std::move(shown);
    // Set before the description below, which is read back from the title and would otherwise
    // carry the previous name.
    setTitle(printableLine(name));
    // A tile that can be chosen is a control of its own, and no group: a reader that lands on
    // one of the many "More" buttons hears whose actions it opens.
    setAccessibleDescriptionIfChanged(*_more, title().text());
    title().setTextStyle(isCurrent ? type::bodyLarge.bold() : type::bodyLarge);
    _radio->setIcon(isCurrent ? Icon::RadioButtonChecked : Icon::RadioButtonUnchecked);
    _radio->setColor(isCurrent ? colors::primary : colors::outline);
    // The radio's icon is only drawn: a screen reader hears the current tile as the selected one.
    if (_radio->isVisibleTo(this)) {
        // `isVisibleTo(this)` leaves out whether the tile itself is on screen, so the state is
        // also set on a tile that is not shown yet.
        setSelectedState(isCurrent);
    }
}

// The type badge is made once from the project given here, while the bundle tag starts blank and
// waits for `set`.
LiveProjectTile::LiveProjectTile(const AppLocalizations& l10n, const Project& project,
                                 const Callback& onTap, const Callback& onActions)
    : SelectorTile(l10n, project.color(), onTap, onActions), _bundleType(new Tag({})) {
    setObjectName(project.id);
    details().addWidget(typeBadge(l10n, project.projectType));
    details().addWidget(_bundleType);
}

void LiveProjectTile::set(const AppLocalizations& l10n, const Project& project, bool isActive) {
    setName(shownProjectName(l10n, project.name), isActive);
    // A project may gain or lose its bundle type between calls. Without one the tag is hidden with
    // its old content; with one its text, icon and colour are written together.
    _bundleType->setVisible(project.bundleType.has_value());
    if (const auto type = project.bundleType) {
        _bundleType->set(
            {.text = bundleCaption(*type), .icon = bundleTypeIcon(*type), .color = colorOf(*type)});
    }
}

// The empty tap action makes this a tile that cannot be chosen, which is why `set` always passes
// false for the current state.
ResourceProjectTile::ResourceProjectTile(const AppLocalizations& l10n, const Project& project,
                                         const Callback& onActions)
    : SelectorTile(l10n, project.color(), {}, onActions), _takeCount(label({}, detailStyle, 1)) {
    setObjectName(project.id);
    details().addWidget(typeBadge(l10n, project.projectType));
    details().addWidget(boxed(row({.spacing = 2}, {_takeCount, iconView(Icon::Mic, 14)})));
}

void ResourceProjectTile::set(const AppLocalizations& l10n, const Project& project, int takeCount) {
    setName(shownProjectName(l10n, project.name), false);
    _takeCount->setText(QString::number(takeCount));
}

CollectionTile::CollectionTile(const AppLocalizations& l10n, const Collection& collection,
                               const Callback& onTap, const Callback& onActions)
    : SelectorTile(l10n, collection.color(), onTap, onActions),
      _memberCount(label({}, detailStyle, 1)) {
    // The prefix keeps the name apart from those of project tiles, which use the bare id: a
    // collection with the id 7 becomes collection-7.
    setObjectName(u"collection-"_s + collection.id);
    details().addWidget(_memberCount);
    details().addWidget(
        boxed(row({.spacing = 4}, {iconView(Icon::Visibility, 14),
                                   label(l10n.collectionViewOnly(), detailStyle, 1)})));
}

// The count arrives as finished text, so its wording is up to the caller. The collection's name is
// passed on as it is, without the `shownProjectName` step that projects go through.
void CollectionTile::set(const Collection& collection, const QString& memberCount, bool isViewed) {
    setName(collection.name, isViewed);
    _memberCount->setText(memberCount);
}

// The row is given no tap or menu action, so the project is acted on through the two buttons
// alone.
DeletedProjectTile::DeletedProjectTile(const AppLocalizations& l10n, Callback onRestore,
                                       Callback onDelete)
    : ListRow({.subtitle = l10n.deletedLabel(),
               .leading = avatar(Icon::FolderOff, 40, colors::outlineVariant, colors::onSurface),
               .titleStyle = type::bodyLarge.struckOut(),
               .subtitleStyle = type::bodySmall.italic(),
               .padding = {8, 8, 4, 8}}) {
    _restore = new IconButton({.icon = Icon::Restore,
                               .tooltip = l10n.restoreTooltip(),
                               .color = colors::onSurface,
                               .onTap = std::move(onRestore)});
    _delete = new IconButton({.icon = Icon::DeleteForever,
                              .tooltip = l10n.deletePermanentlyTooltip(),
                              .color = colors::error,
                              .onTap = std::move(onDelete)});
    addTrailing(_restore);
    addTrailing(_delete);
    setFaded(*this, 0.45);
}

void DeletedProjectTile::setName(const QString& name) {
    const QString shown = printableLine(name);
    setTitle(shown);
    // The keyboard goes from button to button, past the name: each says which project it acts on,
    // in as many words as tell it from the others.
    const QString heard = firstShownLine(shown);
    // Both buttons get the same words here; their tooltips tell restoring from deleting.
    setAccessibleDescriptionIfChanged(*_restore, heard);
    setAccessibleDescriptionIfChanged(*_delete, heard);
}

} // namespace orvel
