#pragma once

#include "models/comments/image_asset.h"
#include "utils/task.h"
#include "views/context/state_refresher.h"
#include "views/context/view_context.h"
#include "views/kit/layout/flex_layout.h"

#include <QWidget>

namespace orvel {

class Chip;
class FadingChipRow;

/// A chip for each picture that the user attached to a passage. Without any it takes no room.
class UserImageStrip : public QWidget {
    Q_OBJECT

public:
    enum class Access { readOnly, editable };

    UserImageStrip(const ViewContext& app, Access access, Padding padding = {12, 4});

    /// Shows the pictures of the passage with that index reference and id.
    void setPassage(const QString& indexReference, const QString& passageId);

private:
    void refresh();
    void makeChips();
    void showMenu(qsizetype index);
    QCoro::Task<> rename(ImageAsset image);

    const ViewContext& _app;
    Access _access;
    QString _indexReference;
    QString _passageId;
    FadingChipRow* _chips;
    /// What the chips show, one for each.
    QList<ImageAsset> _images;
    QList<Chip*> _shown;
    /// The picture whose chip takes the keyboard from one removed with it.
    QString _focusHeir;
    StateRefresher _refresher;
};

} // namespace orvel
