/*
 * Converts status and purpose to their stored codes and back, each through one table, so that both
 * directions agree. A code that the table lacks falls back to a default.
 */
#include "models/takes/recording_status.h"

#include "utils/enum_codes.h"

namespace orvel {
namespace {

// Listed in the order in which the enum declares its values.
constexpr auto statusCodes = enumCodes<RecordingStatus>(u"draft", u"refined", u"affirmed");
constexpr auto purposeCodes = enumCodes<RecordingPurpose>(u"translation", u"source");

} // namespace

QString codeOf(RecordingStatus status) {
    return statusCodes.codeOf(status);
}

QString codeOf(RecordingPurpose purpose) {
    return purposeCodes.codeOf(purpose);
}

RecordingStatus recordingStatusFromCode(QStringView code) {
    return statusCodes.find(code).value_or(RecordingStatus::draft);
}

RecordingPurpose recordingPurposeFromCode(QStringView code) {
    return purposeCodes.find(code).value_or(RecordingPurpose::translation);
}

} // namespace orvel
