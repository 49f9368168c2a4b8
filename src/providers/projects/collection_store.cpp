#include "providers/projects/collection_store.h"

#include "providers/projects/project_store.h"
#include "providers/store/store_core.h"
#include "utils/async.h"
#include "utils/json.h"

namespace orvel {

CollectionStore::CollectionStore(StoreCore& core, const ProjectStore& projects)
    : _core(core), _projects(projects), _rows(core, u"collections"_s) {}

QCoro::Task<> CollectionStore::load() {
    const auto decode = [](const Json& json, const PreferenceRow&) {
        return std::make_optional(Collection::fromJson(json));
    };
    const auto accept = [this](const Collection& collection, const QString&) {
        const bool isNew = _collections.insertIfAbsent(collection.id, collection);
        return isNew ? std::make_optional(collection.id) : std::nullopt;
    };
    co_await guarded(this, _rows.load(decode, accept));
    _core.notify(Topic::collections);
}

void CollectionStore::clear() {
    _rows.clear();
    _collections.clear();
    _viewedId.clear();
}

QList<Collection> CollectionStore::collections() const {
    QList<Collection> sorted = _collections.values();
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.updatedAt > b.updatedAt; });
    return sorted;
}

const Collection* CollectionStore::collectionById(const QString& id) const {
    return _collections.find(id);
}

QList<Project> CollectionStore::projectsInCollection(const QString& id) const {
    QList<Project> members;
    if (const Collection* collection = collectionById(id)) {
        for (const QString& projectId : collection->projectIds) {
            if (const Project* project = _projects.projectById(projectId)) {
                members.append(*project);
            }
        }
    }
    return members;
}

bool CollectionStore::canCreateCollection() const {
    // Read in place, and only as far as the first type met twice: an install may hold tens of
    // thousands of projects.
    QList<ProjectType> seen;
    for (const Project& project : _projects.allProjectsIncludingDeleted()) {
        const ProjectType type = project.projectType;
        if (project.isDeleted() || type == ProjectType::resource) {
            continue;
        }
        if (seen.contains(type)) {
            return true;
        }
        seen.append(type);
    }
    return false;
}

bool CollectionStore::hasCollectionWithProjects(QStringList projectIds,
                                                const QString& exceptCollectionId) const {
    projectIds.removeDuplicates();
    return std::ranges::any_of(_collections.values(), [&](const Collection& collection) {
        return collection.id != exceptCollectionId &&
               std::ranges::is_permutation(collection.projectIds, projectIds);
    });
}

void CollectionStore::createCollection(const Collection& collection) {
    put(collection);
}

bool CollectionStore::updateCollection(Collection collection) {
    if (!_collections.contains(collection.id)) {
        return false;
    }
    collection.updatedAt = _core.clock().now();
    put(collection);
    return true;
}

void CollectionStore::deleteCollection(QString id) {
    const StoreCore::Batch batch(_core);
    if (id == _viewedId) {
        exitCollectionView();
    }
    _collections.remove(id);
    _rows.remove({id});
    _core.notify(Topic::collections);
}

const Collection* CollectionStore::viewedCollection() const {
    return isViewingCollection() ? collectionById(_viewedId) : nullptr;
}

QSet<QString> CollectionStore::collectionScopeProjectIds() const {
    QSet<QString> ids;
    if (const Collection* collection = viewedCollection()) {
        for (const QString& id : collection->projectIds) {
            if (_projects.projectById(id)) {
                ids.insert(id);
            }
        }
    }
    return ids;
}

void CollectionStore::enterCollectionView(const QString& id) {
    if (!_collections.contains(id) || id == _viewedId) {
        return;
    }
    _viewedId = id;
    _core.notify(Topic::collections);
}

void CollectionStore::exitCollectionView() {
    if (!isViewingCollection()) {
        return;
    }
    const StoreCore::Batch batch(_core);
    _viewedId.clear();
    emit viewExited();
    _core.notify(Topic::collections);
}

void CollectionStore::put(const Collection& collection) {
    _rows.put({collection.id}, collection.toJson());
    _collections.insert(collection.id, collection);
    _core.notify(Topic::collections);
}

} // namespace orvel
