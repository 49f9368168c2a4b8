#pragma once

#include "services/get_content/get_content_services.h"
#include "views/end_user_terms/end_user_terms_context.h"

namespace orvel {

/// What the Get Content page uses.
struct GetContentContext : ViewContext {
    /// What the page's controller and flows work with.
    GetContentServices services;
    const EndUserTermsContext& contentTerms;
};

} // namespace orvel
