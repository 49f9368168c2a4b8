#include "utils/json.h"

#include <unordered_map>

void nlohmann::adl_serializer<QString>::to_json(orvel::Json& json, const QString& text) {
    json = text.toStdString();
}

void nlohmann::adl_serializer<QString>::from_json(const orvel::Json& json, QString& text) {
    if (!json.is_string()) {
        throw orvel::JsonError(std::string("expected string, found ") + json.type_name());
    }
    const auto& utf8 = json.get_ref<const std::string&>();
    // Qt drops a leading byte order mark, but inside a value it is content.
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    text = utf8.starts_with(byteOrderMark) ? QString::fromStdString(' ' + utf8).sliced(1)
                                           : QString::fromStdString(utf8);
}

namespace orvel {
namespace {

/// Builds a document from parser events. The library's own builder has no depth limit, and takes
/// quadratic time over an ordered object.
class DocumentBuilder final : public nlohmann::json_sax<Json> {
public:
    [[nodiscard]] Json take() { return std::move(_document); }
    [[nodiscard]] const std::string& error() const { return _error; }

    bool null() override { return add(nullptr); }
    bool boolean(bool value) override { return add(value); }
    bool number_integer(number_integer_t value) override { return add(value); }
    bool number_unsigned(number_unsigned_t value) override { return add(value); }
    bool number_float(number_float_t value, const string_t&) override { return add(value); }
    bool string(string_t& value) override { return add(std::move(value)); }
    bool binary(binary_t&) override { return false; }
    bool start_array(std::size_t) override { return open(); }
    bool start_object(std::size_t) override { return open(); }

    bool key(string_t& name) override {
        innermost().keys.push_back(std::move(name));
        return true;
    }

    bool end_array() override {
        Json array(std::move(innermost().values));
        return close(std::move(array));
    }

    bool end_object() override {
        Json object = objectOf(innermost());
        return close(std::move(object));
    }

    bool parse_error(std::size_t position, const std::string&, const Json::exception&) override {
        // The library's message quotes the input, which may be a secret.
        _error = "invalid JSON at byte " + std::to_string(position);
        return false;
    }

private:
    struct Container {
        std::vector<std::string> keys;
        Json::array_t values;
    };

    /// A later member of the same name replaces the earlier one in its place.
    static Json objectOf(Container& container) {
        constexpr std::size_t longestScannedObject = 64;
        const std::size_t size = container.keys.size();
        Json object = Json::object();
        auto& members = object.get_ref<Json::object_t&>();
        members.reserve(size);
        if (size <= longestScannedObject) {
            for (std::size_t i = 0; i < size; ++i) {
                const auto same = std::ranges::find(members, container.keys[i],
                                                    &Json::object_t::value_type::first);
                if (same == members.end()) {
                    members.emplace_back(std::move(container.keys[i]),
                                         std::move(container.values[i]));
                } else {
                    same->second = std::move(container.values[i]);
                }
            }
        } else {
            std::unordered_map<std::string_view, Json*> byKey;
            for (std::size_t i = 0; i < size; ++i) {
                Json*& slot = byKey[container.keys[i]];
                if (!slot) {
                    slot = &members.emplace_back(container.keys[i], nullptr).second;
                }
                *slot = std::move(container.values[i]);
            }
        }
        container.keys.clear();
        container.values.clear();
        return object;
    }

    [[nodiscard]] Container& innermost() { return _open[_depth - 1]; }

    bool open() {
        if (_depth >= maxJsonDepth) {
            _error = "JSON is nested too deeply";
            return false;
        }
        // A closed container keeps its room for the next one at its depth.
        if (_depth == _open.size()) {
            _open.emplace_back();
        }
        ++_depth;
        return true;
    }

    bool close(Json value) {
        --_depth;
        return add(std::move(value));
    }

    bool add(Json value) {
        if (_depth == 0) {
            _document = std::move(value);
        } else {
            innermost().values.push_back(std::move(value));
        }
        return true;
    }

    std::vector<Container> _open;
    std::size_t _depth = 0;
    Json _document;
    std::string _error = "invalid JSON";
};

bool build(QByteArrayView utf8, DocumentBuilder& builder) {
    // The parser would take a NUL for the end of the input and ignore what follows.
    return !utf8.contains('\0') && Json::sax_parse(utf8.begin(), utf8.end(), &builder);
}

} // namespace

Json parseJson(QByteArrayView utf8) {
    DocumentBuilder builder;
    if (!build(utf8, builder)) {
        throw JsonError(builder.error());
    }
    return builder.take();
}

Json parseJson(QStringView text) {
    return parseJson(text.toUtf8());
}

std::optional<Json> tryParseJson(QByteArrayView utf8) {
    DocumentBuilder builder;
    if (!build(utf8, builder)) {
        return std::nullopt;
    }
    return std::make_optional(builder.take());
}

std::optional<Json> tryParseJson(QStringView text) {
    return tryParseJson(text.toUtf8());
}

QByteArray toJsonBytes(const Json& json, JsonStyle style) {
    const int indent = style == JsonStyle::compact ? -1 : 2;
    return QByteArray::fromStdString(json.dump(indent, ' ', false, Json::error_handler_t::replace));
}

QString toJsonText(const Json& json, JsonStyle style) {
    return QString::fromUtf8(toJsonBytes(json, style));
}

const Json& jsonMember(const Json& object, std::string_view key) {
    static const Json null;
    if (object.is_object()) {
        for (const auto& [name, value] : object.get_ref<const Json::object_t&>()) {
            if (name == key) {
                return value;
            }
        }
    }
    return null;
}

bool jsonEquivalent(const Json& a, const Json& b) {
    if (a.is_array() && b.is_array()) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), jsonEquivalent);
    }
    if (!a.is_object() || !b.is_object()) {
        return a == b;
    }
    return a.size() == b.size() &&
           std::ranges::all_of(a.get_ref<const Json::object_t&>(), [&b](const auto& member) {
               const auto other = b.find(member.first);
               return other != b.end() && jsonEquivalent(member.second, *other);
           });
}

UnknownFields::UnknownFields(Json object) {
    if (object.is_object() && !object.empty()) {
        _object = std::make_shared<const Json>(std::move(object));
    }
}

const Json& UnknownFields::json() const {
    static const Json empty = Json::object();
    return _object ? *_object : empty;
}

bool UnknownFields::operator==(const UnknownFields& other) const {
    return _object == other._object || jsonEquivalent(json(), other.json());
}

} // namespace orvel
