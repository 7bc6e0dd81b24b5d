/*
 * Keeps one list of started units in start order, so that StartUnits skips repeats and StopUnits
 * can work from its end.
 */
#include "platform/classes/Units.h"

#include <algorithm>
#include <vector>

namespace {
std::vector<const TUnit*>& Started()
{
    static std::vector<const TUnit*> started;
    return started;
}
} // namespace

bool IsUnitStarted(const TUnit* unit)
{
    auto& s = Started();
    return std::find(s.begin(), s.end(), unit) != s.end();
}

void StartUnits(std::initializer_list<const TUnit*> units)
{
    for (const TUnit* unit : units) {
        if (IsUnitStarted(unit))
            continue;
        try {
            if (unit->Initialize)
                unit->Initialize();
        } catch (...) {
            // The failing unit is not yet in the list, so its own Finalize does not run.
            StopUnits();
            throw;
        }
        Started().push_back(unit);
    }
}

void StopUnits()
{
    auto& s = Started();
    while (!s.empty()) {
        const TUnit* unit = s.back();
        // Removed first, so that a throwing Finalize is not called twice.
        s.pop_back();
        if (unit->Finalize)
            unit->Finalize();
    }
}
