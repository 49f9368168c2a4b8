#pragma once

#include <QString>

namespace orvel {

/// Who a bundle's manifest says made it. Keys are standard base64.
struct BundleAuthor {
    QString displayName;
    QString publicKey;
    QString fingerprint;
    QString publicExchangeKey;

    bool operator==(const BundleAuthor&) const = default;
};

/// Who the envelope of an encrypted bundle says sent it.
struct BundleEnvelopeSender {
    QString publicKey;
    QString fingerprint;
    QString publicExchangeKey;

    bool operator==(const BundleEnvelopeSender&) const = default;
};

} // namespace orvel
