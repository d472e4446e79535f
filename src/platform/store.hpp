#pragma once
// The persistent key-value store every progress value lives in. Values are typed
// (32-bit int, float, text); an absent key reads its type's zero. Reading a key with
// another type than it was written with reads that type's zero and logs once.
// Writes are visible at once; Flush() makes everything written so far durable.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vb {

using StoreValue = std::variant<int32_t, float, std::string>;

class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    virtual int32_t GetInt(const std::string& key, int32_t def = 0) = 0;
    virtual float GetFloat(const std::string& key, float def = 0.f) = 0;
    virtual std::string GetString(const std::string& key, const std::string& def = {}) = 0;
    virtual void SetInt(const std::string& key, int32_t v) = 0;
    virtual void SetFloat(const std::string& key, float v) = 0;
    virtual void SetString(const std::string& key, const std::string& v) = 0;
    virtual bool HasKey(const std::string& key) = 0;
    // Every stored key with its value, sorted by key.
    virtual std::vector<std::pair<std::string, StoreValue>> All() = 0;

    // Makes every write so far durable. Returns false when the write could not be made
    // durable (the values stay in memory and the next flush tries again).
    virtual bool Flush() = 0;
    // True when something was written since the last successful flush.
    virtual bool Dirty() const = 0;

    // Several writes that must land together or not at all (a snapshot being applied).
    // The default runs the body and flushes once.
    virtual bool Transaction(const std::function<void()>& body) {
        body();
        return Flush();
    }
};

// A store that lives only in memory: the default for tests and the fallback when no
// store file can be used at all.
class MemoryStore : public SettingsStore {
public:
    int32_t GetInt(const std::string& key, int32_t def = 0) override;
    float GetFloat(const std::string& key, float def = 0.f) override;
    std::string GetString(const std::string& key, const std::string& def = {}) override;
    void SetInt(const std::string& key, int32_t v) override { Put(key, v); }
    void SetFloat(const std::string& key, float v) override { Put(key, v); }
    void SetString(const std::string& key, const std::string& v) override { Put(key, v); }
    bool HasKey(const std::string& key) override { return values_.count(key) != 0; }
    std::vector<std::pair<std::string, StoreValue>> All() override;
    bool Flush() override { dirty_ = false; ++flushes_; return true; }
    bool Dirty() const override { return dirty_; }
    int Flushes() const { return flushes_; }

protected:
    void Put(const std::string& key, StoreValue v) { values_[key] = std::move(v); dirty_ = true; }
    template <class T>
    T Read(const std::string& key, T def);
    std::map<std::string, StoreValue> values_;
    std::map<std::string, bool> mismatchLogged_;
    bool dirty_ = false;
    int flushes_ = 0;
};

// A store that reads through to another and keeps its own writes in memory: a map
// tried out from its file plays with the player's progress and gear, and whatever it
// writes is forgotten with it, so a draft never touches a real save.
class ScratchStore : public MemoryStore {
public:
    explicit ScratchStore(SettingsStore& base) : base_(&base) {}
    int32_t GetInt(const std::string& key, int32_t def = 0) override;
    float GetFloat(const std::string& key, float def = 0.f) override;
    std::string GetString(const std::string& key, const std::string& def = {}) override;
    bool HasKey(const std::string& key) override { return values_.count(key) != 0 || base_->HasKey(key); }
    std::vector<std::pair<std::string, StoreValue>> All() override;
    // Nothing of it is ever made durable.
    bool Flush() override { dirty_ = false; return true; }

private:
    SettingsStore* base_;
};

}  // namespace vb
