/*
 * Implements the typed reads of the in-memory store and the layered reads of the scratch store. A
 * scratch read uses the store's own value when the key was written there and otherwise asks the
 * base, which it never writes.
 */
#include "platform/store.hpp"

#include "platform/log.hpp"

namespace vb {

// T must be one of the StoreValue alternatives. An absent key gives def, while a value of another
// type gives T's zero and logs once per key.
template <class T>
T MemoryStore::Read(const std::string& key, T def) {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* v = std::get_if<T>(&it->second)) return *v;
    if (!mismatchLogged_[key]) {
        mismatchLogged_[key] = true;
        LogLine("store: key \"" + key + "\" read with another type than it was written with; using the default");
    }
    return T{};
}

int32_t MemoryStore::GetInt(const std::string& key, int32_t def) { return Read<int32_t>(key, def); }
float MemoryStore::GetFloat(const std::string& key, float def) { return Read<float>(key, def); }
std::string MemoryStore::GetString(const std::string& key, const std::string& def) {
    return Read<std::string>(key, def);
}

std::vector<std::pair<std::string, StoreValue>> MemoryStore::All() {
    return {values_.begin(), values_.end()};
}

int32_t ScratchStore::GetInt(const std::string& key, int32_t def) {
    // An own key hides the base even when its type differs; the read then does not fall back.
    return values_.count(key) ? MemoryStore::GetInt(key, def) : base_->GetInt(key, def);
}
float ScratchStore::GetFloat(const std::string& key, float def) {
    return values_.count(key) ? MemoryStore::GetFloat(key, def) : base_->GetFloat(key, def);
}
std::string ScratchStore::GetString(const std::string& key, const std::string& def) {
    return values_.count(key) ? MemoryStore::GetString(key, def) : base_->GetString(key, def);
}

std::vector<std::pair<std::string, StoreValue>> ScratchStore::All() {
    std::map<std::string, StoreValue> merged;
    // Base values go in first so that own writes replace them; the map keeps the result sorted by
    // key.
    for (auto& [k, v] : base_->All()) merged[k] = v;
    for (auto& [k, v] : values_) merged[k] = v;
    return {merged.begin(), merged.end()};
}

}  // namespace vb
