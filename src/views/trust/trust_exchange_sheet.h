#pragma once

#include "models/identity/trust_circle.h"
#include "utils/task.h"
#include "views/kit/ui.h"

#include <functional>

namespace orvel {

class Clock;
class FileDelivery;
class IdentityService;
class TrustCircleService;

/// What the key exchange sheet works with.
struct TrustExchangeDeps {
    Ui ui;
    IdentityService& identity;
    TrustCircleService& circles;
    FileDelivery& delivery;
    const Clock& clock;
};

/// Called as soon as a member was added or had its keys replaced, and stored.
using TrustMemberChanged = std::function<void(const TrustMember&)>;

/// Shows the own identity code and takes the other person's, compares the fingerprint aloud and
/// adds the person to a trust circle. Ends when the sheet closes, with the member it was closed
/// with or else the last one that changed.
[[nodiscard]] QCoro::Task<std::optional<TrustMember>>
showTrustExchangeSheet(TrustExchangeDeps deps, TrustMemberChanged onMemberChanged = {});

} // namespace orvel
