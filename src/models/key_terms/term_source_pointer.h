#pragma once

#include "utils/json_fwd.h"

#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace orvel {

/// A term of an imported glossary.
struct DeliveryTermSource {
    QString deliveryCode{};
    QString termId{};
    UnknownFields unknownFields{};

    [[nodiscard]] Json toJson() const;
    bool operator==(const DeliveryTermSource&) const = default;
};

/// A key term of an installed study guide.
struct FiaTermSource {
    QString language{};
    QString name{};
    UnknownFields unknownFields{};

    [[nodiscard]] Json toJson() const;
    bool operator==(const FiaTermSource&) const = default;
};

/// An article of a dictionary or of the translation words.
struct ArticleTermSource {
    QString resourceCode{};
    qint64 contentId = 0;
    QString language{};
    UnknownFields unknownFields{};

    [[nodiscard]] Json toJson() const;
    bool operator==(const ArticleTermSource&) const = default;
};

/// A source of a kind that this version does not know, kept whole.
struct OpaqueTermSource {
    UnknownFields raw{};

    [[nodiscard]] QString kind() const;
    [[nodiscard]] Json toJson() const;
    bool operator==(const OpaqueTermSource&) const = default;
};

/// Where a key term came from.
class TermSourcePointer {
public:
    using Kind =
        std::variant<OpaqueTermSource, DeliveryTermSource, FiaTermSource, ArticleTermSource>;

    TermSourcePointer() = default;
    TermSourcePointer(DeliveryTermSource source) : _source(std::move(source)) {}
    TermSourcePointer(FiaTermSource source) : _source(std::move(source)) {}
    TermSourcePointer(ArticleTermSource source) : _source(std::move(source)) {}
    TermSourcePointer(OpaqueTermSource source) : _source(std::move(source)) {}

    /// Null when the source is of another kind.
    template <typename Source>
    [[nodiscard]] const Source* as() const {
        return std::get_if<Source>(&_source);
    }

    [[nodiscard]] Json toJson() const;
    /// Throws `JsonError` unless `json` is an object.
    [[nodiscard]] static TermSourcePointer fromJson(const Json& json);

    bool operator==(const TermSourcePointer&) const = default;

private:
    Kind _source;
};

/// The words with which sources are described, in the interface language.
struct TermSourceLabels {
    /// The name of the resource with this code, if it has one.
    std::function<std::optional<QString>(const QString& resourceCode)> articleName{};
    QString article{};
    QString delivery{};
    QString studyGuide{};
};

/// One line such as "Key Terms · Logos"; empty for a source of an unknown kind.
[[nodiscard]] QString describeTermSource(const TermSourcePointer& source,
                                         const TermSourceLabels& labels);

/// The name under which the sheet that a source opens plays, "projectKeyTerm:", its kind and what
/// names it within the kind.
[[nodiscard]] QString termSourcePlaybackOwnerId(const FiaTermSource& source);
[[nodiscard]] QString termSourcePlaybackOwnerId(const ArticleTermSource& source);

[[nodiscard]] std::optional<QString> articleFeedDisplayName(const QString& resourceCode,
                                                            const QString& dictionaryLabel,
                                                            const QString& translationWordsLabel);

} // namespace orvel
