#pragma once

#include "views/content_terms/end_user_terms_context.h"

#include <functional>
#include <memory>

namespace orvel {

class CatalogService;
class ConnectivityProvider;
class ContentBundleService;
class ContentCacheService;

/// What the Get Content page uses.
struct GetContentContext : ViewContext {
    /// A catalogue service of the page's own, which reads the same ledgers and cached catalogue as
    /// every other. Whatever still runs when the page closes keeps it alive.
    std::function<std::shared_ptr<CatalogService>()> makeCatalog;
    std::function<std::shared_ptr<ContentBundleService>()> makeBundles;
    ConnectivityProvider& connectivity;
    ContentCacheService& mediaCache;
    const EndUserTermsContext& contentTerms;
};

} // namespace orvel
