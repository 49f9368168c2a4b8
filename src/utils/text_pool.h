#pragma once

#include <QSet>
#include <QString>

#include <array>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace orvel {

/// Hands out one shared copy of each text, so that records read together that repeat a text (the
/// project that thousands of takes belong to, their authors) hold it once. Safe to use from
/// several threads at once.
class TextPool {
public:
    [[nodiscard]] QString shared(QString text);
    /// The same for a text given as its UTF-8 bytes, which are converted only when first met. It
    /// may be another copy than `shared` gives of the same text.
    [[nodiscard]] QString sharedUtf8(std::string_view utf8);

private:
    struct BytesHash {
        using is_transparent = void;
        [[nodiscard]] std::size_t operator()(std::string_view bytes) const {
            return std::hash<std::string_view>()(bytes);
        }
    };

    /// The workers that decode records side by side ask at once, and mostly about different texts,
    /// so each text belongs to one of several slices, each with a lock of its own.
    struct Slice {
        std::mutex lock;
        QSet<QString> texts;
        std::unordered_map<std::string, QString, BytesHash, std::equal_to<>> byUtf8;
    };
    static constexpr std::size_t sliceCount = 16;

    std::array<Slice, sliceCount> _slices;
};

} // namespace orvel
