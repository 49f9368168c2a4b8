#pragma once

#include "services/get_content/get_content_listing.h"
#include "services/get_content/get_content_services.h"
#include "services/get_content/get_content_view.h"

#include <QPointer>

#include <memory>

namespace orvel {

class ContentReaders;

/// What the Get Content flows of one page work with. The page's own catalogue and bundle services
/// are shared, so that work under way keeps them alive after the page closed.
struct ContentEngineContext {
    /// Copied, since work under way may outlive the scope that holds the original.
    GetContentServices services;
    std::shared_ptr<CatalogService> catalog;
    std::shared_ptr<ContentBundleService> bundles;
    /// The readers the audio addresses come from, with their reload gate.
    std::shared_ptr<ContentReaders> readers;

    /// What stands for the page, as its controller does; once it is gone, nothing more is shown
    /// and `listing` is not asked.
    QPointer<QObject> page;
    /// What the flows ask and tell the page.
    std::shared_ptr<GetContentView> view;
    /// What the page listed and indexed, asked only while `page` lives; none where nothing is.
    GetContentListing* listing = nullptr;

    [[nodiscard]] bool isShown() const { return !page.isNull(); }
    [[nodiscard]] const AppLocalizations& l10n() const { return services.l10n(); }
};

} // namespace orvel
