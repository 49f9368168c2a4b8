#pragma once

#include "models/comments/user_image_reference.h"
#include "providers/store/row_list.h"

namespace orvel {

class StoreContext;

/// The pictures that users attached to the passages of their projects. Changes notify
/// `Topic::images`.
class ImageStore {
public:
    ImageStore(StoreCore& core, const StoreContext& context);

    /// Leaves out the pictures whose file is gone, whose rows stay stored until it is back or their
    /// project goes for good, and joins two rows of one picture.
    QCoro::Task<> load();
    /// Empties the store without touching the preferences or any file.
    void clear();

    /// The active project's pictures for exactly this reference.
    [[nodiscard]] QList<UserImageReference> imageReferencesFor(const QString& indexReference) const;
    /// The active project's pictures that the passage shows, as `passageImageReferenceIds` says.
    [[nodiscard]] QList<UserImageReference>
    imageReferencesForPassage(const QString& indexReference, const QString& passageId) const;
    [[nodiscard]] QList<UserImageReference>
    imageReferencesForProject(const QString& projectId) const;

    void addImageReference(const UserImageReference& reference);
    /// Does nothing when the project already has the picture.
    void importImageReference(const UserImageReference& reference);
    /// These two act on the active project's picture.
    void deleteImageReference(const QString& imageId);
    void updateImageReferenceLabel(const QString& imageId, const QString& text);

    /// Removes the pictures of a project that is deleted for good, and then their files.
    void removeProjectImages(const QString& projectId);

private:
    struct Row {
        QString id;
        UserImageReference reference;
    };

    /// The active project's pictures filed under one of these references, in stored order.
    [[nodiscard]] QList<UserImageReference>
    imageReferencesUnder(const QStringList& referenceIds) const;
    [[nodiscard]] Row* find(const QString& projectId, const QString& imageId);
    const Row& hold(const UserImageReference& reference);
    void save(const Row& row);
    void remove(const Row& row);

    StoreCore& _core;
    const StoreContext& _context;
    RowList _stored;
    QHash<QString, QList<Row>> _rowsByProject;
    /// Of each project, the rows that the load kept aside while their files are away.
    QHash<QString, QStringList> _keptAside;
};

} // namespace orvel
