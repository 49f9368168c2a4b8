/*
 * Stores where a key term came from as one of several source types, told apart in JSON by `kind`.
 * `TermSourcePointer::fromJson` picks the type from that text, and `toJson` writes it back through
 * the type held. The remaining functions turn a source into a playback id or a caption for
 * display.
 */
#include "models/key_terms/term_source_pointer.h"

#include "models/key_terms/lenient_number.h"
#include "utils/json_record.h"
#include "utils/literals.h"
#include "utils/text.h"

namespace orvel {

// `kind` is not a member; it is written as a constant that has to match the text tested in
// `TermSourcePointer::fromJson`, or the source would be read back as opaque.
Json DeliveryTermSource::toJson() const {
    return JsonWriter()
        .set("kind", u"delivery"_s)
        .set("deliveryCode", deliveryCode)
        .set("termId", termId)
        .addUnknownFields(unknownFields)
        .take();
}

Json FiaTermSource::toJson() const {
    return JsonWriter()
        .set("kind", u"fiaTerm"_s)
        .set("language", language)
        .set("name", name)
        .addUnknownFields(unknownFields)
        .take();
}

Json ArticleTermSource::toJson() const {
    return JsonWriter()
        .set("kind", u"article"_s)
        .set("resourceCode", resourceCode)
        .set("contentId", contentId)
        .set("language", language)
        .addUnknownFields(unknownFields)
        .take();
}

QString OpaqueTermSource::kind() const {
    return JsonReader(raw.json()).lenient<QString>("kind");
}

Json OpaqueTermSource::toJson() const {
    return raw.json();
}

Json TermSourcePointer::toJson() const {
    return std::visit([](const auto& source) { return source.toJson(); }, _source);
}

TermSourcePointer TermSourcePointer::fromJson(const Json& json) {
    const JsonReader reader(json);
    const auto text = [&reader](JsonReader::Key key) { return reader.lenient<QString>(key); };
    const QString kind = text("kind");
    // A known kind is accepted even with fields missing: unreadable texts become empty and an
    // unreadable `contentId` becomes 0.
    if (kind == u"delivery") {
        return DeliveryTermSource{text("deliveryCode"), text("termId"), reader.unknownFields()};
    }
    if (kind == u"fiaTerm") {
        return FiaTermSource{text("language"), text("name"), reader.unknownFields()};
    }
    if (kind == u"article") {
        return ArticleTermSource{text("resourceCode"),
                                 truncatedInteger(reader.raw("contentId")).value_or(0),
                                 text("language"), reader.unknownFields()};
    }
    // The whole object is kept, `kind` included, so an unrecognised source is written back as it
    // came.
    return OpaqueTermSource{UnknownFields(json)};
}

QString termSourcePlaybackOwnerId(const FiaTermSource& source) {
    // Language "en" and name "Ark" give "projectKeyTerm:fia:en:Ark".
    return u"projectKeyTerm:fia:"_s + source.language + u':' + source.name;
}

QString termSourcePlaybackOwnerId(const ArticleTermSource& source) {
    return u"projectKeyTerm:source:"_s + QString::number(source.contentId);
}

QString describeTermSource(const TermSourcePointer& source, const TermSourceLabels& labels) {
    if (const auto* fia = source.as<FiaTermSource>()) {
        return isBlank(fia->name) ? labels.studyGuide
                                  : labels.studyGuide + u" · "_s + trim(fia->name);
    }
    if (const auto* article = source.as<ArticleTermSource>()) {
        // `articleName` may be unset, so it is tested before the call; a missing or blank name
        // falls back to the general article label.
        const auto name =
            labels.articleName ? labels.articleName(article->resourceCode) : std::nullopt;
        return name && !isBlank(*name) ? trim(*name) : labels.article;
    }
    return source.as<DeliveryTermSource>() ? labels.delivery : QString();
}

std::optional<QString> articleFeedDisplayName(const QString& resourceCode,
                                              const QString& dictionaryLabel,
                                              const QString& translationWordsLabel) {
    // The code must match exactly, case included, and a blank label gives nothing rather than an
    // empty name.
    if (resourceCode == u"translation_words" && !isBlank(translationWordsLabel)) {
        return trim(translationWordsLabel);
    }
    if (resourceCode == u"dictionary" && !isBlank(dictionaryLabel)) {
        return trim(dictionaryLabel);
    }
    return std::nullopt;
}

} // namespace orvel
