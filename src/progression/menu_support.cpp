/*
 * Plays, stops and queries a menu sound through the AudioSource of its holder object, and reads
 * the player's gold and current map id from live or stored progress.
 */
#include "progression/menu_support.hpp"

#include "platform/loader.hpp"
#include "progression/coins_manager.hpp"
#include "progression/keys.hpp"

namespace vb {

void MenuSound::Inspect(Inspector& in, const char* field) { in.Object(field, holder_); }

void MenuSound::Play() const {
    if (!holder_ || !holder_->activeInHierarchy()) return;
    if (auto* s = holder_->GetComponent<AudioSource>()) s->Play();
}

// Unlike Play, this doesn't ask whether the holder is active, so it also reaches a switched-off
// object's source.
void MenuSound::Stop() const {
    if (!holder_) return;
    if (auto* s = holder_->GetComponent<AudioSource>()) s->Stop();
}

bool MenuSound::playing() const {
    if (!holder_) return false;
    auto* s = holder_->GetComponent<AudioSource>();
    return s && s->isPlaying();
}

int32_t Wallet() {
    if (auto* c = CoinsManager::MyInstance()) return c->scoreGold;
    return keys::Get(Rt().store(), keys::MyGold);
}

std::string StageOfProgress() {
    return keys::MapId(keys::LvlAt(Rt().store(), 1));
}

}  // namespace vb
