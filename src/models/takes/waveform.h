#pragma once

#include <QList>

#include <memory>

namespace orvel {

/// The amplitude envelope of a take: immutable, shared between copies and safe on any thread. The
/// samples of a stored take stay on disk until `samples()` first asks for them.
class Waveform {
public:
    /// Where samples that are not in memory come from.
    class Source {
    public:
        virtual ~Source() = default;

        /// Empty when they cannot be read. May be called on any thread.
        [[nodiscard]] virtual QList<double> load() const = 0;
    };

    /// No waveform, which is not the same as one without samples.
    Waveform() = default;
    explicit Waveform(QList<double> samples);
    explicit Waveform(std::shared_ptr<const Source> source);

    [[nodiscard]] bool isNull() const { return _state == nullptr; }
    /// Whether `samples()` answers from memory.
    [[nodiscard]] bool isLoaded() const;
    /// Empty for a null waveform.
    [[nodiscard]] QList<double> samples() const;
    /// Null unless the waveform was made from one.
    [[nodiscard]] const Source* source() const;

    /// Whether one is a copy of the other.
    [[nodiscard]] bool isSameAs(const Waveform& other) const { return _state == other._state; }

    /// Never loads, so a waveform that is still on disk equals only its own copies.
    bool operator==(const Waveform& other) const;

private:
    struct State;

    std::shared_ptr<State> _state;
};

} // namespace orvel
