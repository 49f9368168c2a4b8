#pragma once

#include "views/kit/controls/list_row.h"

#include <optional>
#include <utility>

namespace orvel {

class AppLocalizations;
class FlowLayout;
class IconButton;
class Tag;
struct Collection;
struct Project;

/// A row of the project selector: a bar in its own colour, a name over a line of details, and a
/// button for the actions that a long press opens too.
class SelectorTile : public ListRow {
    Q_OBJECT

protected:
    /// Without `onTap` it cannot be chosen, and has no radio mark.
    SelectorTile(const AppLocalizations& l10n, const QColor& accent, const Callback& onTap,
                 const Callback& onActions);

    void setName(const QString& name, bool isCurrent);
    [[nodiscard]] FlowLayout& details() const { return *_details; }

private:
    FlowLayout* _details;
    IconView* _radio;
    IconButton* _more;
    /// What `setName` last showed: a refresh of thousands of tiles changes only those it names.
    std::optional<std::pair<QString, bool>> _shownName;
};

class LiveProjectTile : public SelectorTile {
    Q_OBJECT

public:
    LiveProjectTile(const AppLocalizations& l10n, const Project& project, const Callback& onTap,
                    const Callback& onActions);
    void set(const AppLocalizations& l10n, const Project& project, bool isActive);

private:
    Tag* _bundleType;
};

class ResourceProjectTile : public SelectorTile {
    Q_OBJECT

public:
    ResourceProjectTile(const AppLocalizations& l10n, const Project& project,
                        const Callback& onActions);
    void set(const AppLocalizations& l10n, const Project& project, int takeCount);

private:
    Label* _takeCount;
};

class CollectionTile : public SelectorTile {
    Q_OBJECT

public:
    CollectionTile(const AppLocalizations& l10n, const Collection& collection,
                   const Callback& onTap, const Callback& onActions);
    void set(const Collection& collection, const QString& memberCount, bool isViewed);

private:
    Label* _memberCount;
};

/// A project in the bin.
class DeletedProjectTile : public ListRow {
    Q_OBJECT

public:
    DeletedProjectTile(const AppLocalizations& l10n, Callback onRestore, Callback onDelete);

    void setName(const QString& name);

private:
    IconButton* _restore;
    IconButton* _delete;
};

} // namespace orvel
