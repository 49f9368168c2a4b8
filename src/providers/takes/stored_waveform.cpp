#include "providers/takes/stored_waveform.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace orvel {
namespace {

constexpr qsizetype bytesPerSample = sizeof(double);

/// Samples as little-endian doubles, which read back exactly.
class StoredSamples final : public Waveform::Source {
public:
    explicit StoredSamples(SideValue side) : _side(std::move(side)) {}

    [[nodiscard]] const SideValue& side() const { return _side; }

    [[nodiscard]] QList<double> load() const override {
        const QByteArray bytes = _side.read().value_or(QByteArray());
        QList<double> samples(bytes.size() / bytesPerSample);
        if (!samples.isEmpty()) {
            qFromLittleEndian<quint64>(bytes.constData(), samples.size(), samples.data());
        }
        // The file may have come from elsewhere, and a level that is no number or lies outside
        // 0 to 1 gives a bar no height that can be drawn.
        for (double& level : samples) {
            level = std::isnan(level) ? 0.0 : std::clamp(level, 0.0, 1.0);
        }
        return samples;
    }

private:
    SideValue _side;
};

} // namespace

Waveform waveformFromSideValue(const SideValue& side) {
    return side.isNull() ? Waveform() : Waveform(std::make_shared<StoredSamples>(side));
}

SideValue sideValueFromWaveform(const Waveform& waveform) {
    if (waveform.isNull()) {
        return {};
    }
    if (const auto* stored = dynamic_cast<const StoredSamples*>(waveform.source())) {
        return stored->side();
    }
    const QList<double> samples = waveform.samples();
    QByteArray bytes(samples.size() * bytesPerSample, Qt::Uninitialized);
    if (!samples.isEmpty()) {
        qToLittleEndian<quint64>(samples.constData(), samples.size(), bytes.data());
    }
    return SideValue(std::move(bytes));
}

} // namespace orvel
