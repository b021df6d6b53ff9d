#pragma once
// The simulated card's files for one test process (paths from the VANTREL_SIM_*
// variables the test entry sets) and a reader for its journal.

#include <map>
#include <string>
#include <vector>

struct SimCall {
    std::string library;  // "atiadlxx", "atiadlxy", "nvapi"
    std::string call;
    std::map<std::string, std::string> fields;  // first occurrence of each key

    std::string Field(const std::string& key) const
    {
        auto it = fields.find(key);
        return it == fields.end() ? std::string() : it->second;
    }
};

class SimFiles {
public:
    // Writes the scenario and powers the cards on afresh (no state, empty journal).
    static void UseScenario(const std::string& iniText);
    // Replaces the scenario while the cards run on (a card whose id stays keeps its
    // state): written beside it and renamed into place, so no reader sees half a file.
    static void UpdateScenario(const std::string& iniText);
    // Empties the journal.
    static void ClearJournal();
    // Every journal line so far.
    static std::vector<SimCall> Journal();
    // The calls of one library, without its load line and, for NVIDIA, without the
    // identifier look-ups.
    static std::vector<std::string> CallNames(const std::string& library);
    static std::vector<SimCall> Calls(const std::string& library, const std::string& call);
};
