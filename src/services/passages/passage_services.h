#pragma once

namespace orvel {

class DivisionPassageService;
class PreferenceStore;

/// Where the passages come from besides the state: the divisions that ship with the application,
/// and the list of the users' own passages.
struct PassageServices {
    PreferenceStore& customPassages;
    DivisionPassageService& divisionPassages;
};

} // namespace orvel
