#pragma once

#include "models/projects/collection.h"
#include "models/projects/project.h"
#include "providers/store/row_list.h"

namespace orvel {

class ProjectStore;

/// Named groups of projects, and the view in which the tabs work across one such group.
class CollectionStore : public QObject {
    Q_OBJECT

public:
    CollectionStore(StoreCore& core, const ProjectStore& projects);

    QCoro::Task<> load();
    void clear();

    /// The last changed first.
    [[nodiscard]] QList<Collection> collections() const;
    /// Null when there is none. Valid until the next change.
    [[nodiscard]] const Collection* collectionById(const QString& id) const;
    /// Those of its projects that are still there and not in the bin.
    [[nodiscard]] QList<Project> projectsInCollection(const QString& id) const;
    /// Whether there are two projects of one type to group.
    [[nodiscard]] bool canCreateCollection() const;
    [[nodiscard]] bool hasCollectionWithProjects(QStringList projectIds,
                                                 const QString& exceptCollectionId = {}) const;

    void createCollection(const Collection& collection);
    /// Replaces the collection of its id, and says whether there was one: one deleted meanwhile
    /// stays deleted.
    bool updateCollection(Collection collection);
    void deleteCollection(QString id);

    [[nodiscard]] bool isViewingCollection() const { return !_viewedId.isEmpty(); }
    [[nodiscard]] const Collection* viewedCollection() const;
    /// Empty outside the collection view.
    [[nodiscard]] QSet<QString> collectionScopeProjectIds() const;
    void enterCollectionView(const QString& id);
    void exitCollectionView();

signals:
    /// Inside the batch that ended the view.
    void viewExited();

private:
    void put(const Collection& collection);

    StoreCore& _core;
    const ProjectStore& _projects;
    RowList _rows;
    OrderedMap<QString, Collection> _collections;
    QString _viewedId;
};

} // namespace orvel
