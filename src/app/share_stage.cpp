/*
 * Builds the two share screens in one column and, at construction and on each change of the
 * collections topic, makes exactly one of them visible.
 */
#include "app/share_stage.h"

#include "app/app_scope.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "screens/share/collection_share_screen.h"
#include "screens/share/share_screen.h"
#include "views/context/state_refresher.h"
#include "views/kit/layout/flex_layout.h"

namespace orvel {

ShareStage::ShareStage(const AppScope& app)
    : _app(app),
      _project(new ShareScreen(app.share)),
      _collection(new CollectionShareScreen(app.share)) {
    setLayout(column({expanded(_project), expanded(_collection)}));
    onStateChange(app, this, Topic::collections, [this] { showWhatIsViewed(); });
    // Makes the first choice at once, so that neither screen waits for collections to change.
    showWhatIsViewed();
}

void ShareStage::showWhatIsViewed() {
    const bool collection = _app.state.collections().isViewingCollection();
    _project->setVisible(!collection);
    _collection->setVisible(collection);
}

} // namespace orvel
