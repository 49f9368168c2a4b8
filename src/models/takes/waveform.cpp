/*
 * Keeps samples in a state shared by all copies, so a load started by one copy serves the rest.
 * `loaded` is set only after the samples are in place, and they never change after that, which
 * lets comparison read them without the mutex.
 */
#include "models/takes/waveform.h"

#include <atomic>
#include <mutex>

namespace orvel {

struct Waveform::State {
    std::shared_ptr<const Source> source;
    QList<double> samples;
    std::atomic<bool> loaded = false;
    std::mutex loading;
};

Waveform::Waveform(QList<double> samples) : _state(std::make_shared<State>()) {
    _state->samples = std::move(samples);
    _state->loaded = true;
}

Waveform::Waveform(std::shared_ptr<const Source> source) : _state(std::make_shared<State>()) {
    Q_ASSERT(source);
    _state->source = std::move(source);
}

bool Waveform::isLoaded() const {
    return isNull() || _state->loaded;
}

QList<double> Waveform::samples() const {
    if (isNull()) {
        return {};
    }
    // Held through the load, so that threads asking together wait for a single load. An empty
    // result counts as loaded and is not tried again.
    const std::scoped_lock lock(_state->loading);
    if (!_state->loaded) {
        _state->samples = _state->source->load();
        _state->loaded = true;
    }
    return _state->samples;
}

const Waveform::Source* Waveform::source() const {
    return isNull() ? nullptr : _state->source.get();
}

bool Waveform::operator==(const Waveform& other) const {
    if (isSameAs(other)) {
        return true;
    }
    return !isNull() && !other.isNull() && isLoaded() && other.isLoaded() &&
           _state->samples == other._state->samples;
}

} // namespace orvel
