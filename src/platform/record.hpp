#pragma once
// Records of tuning and catalogue files: a JSON object read through a behaviour-style
// Inspect, strictly, so a misspelt or missing field stops the load by name.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/loader.hpp"

namespace vb {

// Reads a record from a JSON object: every field the record declares must be present
// and no other ("comment" aside). Throws DataError naming `file`, `record` and the field.
void ReadRecord(const nlohmann::json& object, const std::string& file, const std::string& record,
                const std::function<void(Inspector&)>& inspect);

}  // namespace vb
