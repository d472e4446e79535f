#pragma once
// Small pieces the menu's behaviours share: buttons bound to operations of behaviours
// that may be gone when pressed, the click and back sounds, and the wallet.
#include <string>

#include "platform/audio.hpp"
#include "platform/object.hpp"
#include "platform/runtime.hpp"
#include "platform/ui.hpp"

namespace vb {

// Binds a button's click to an operation of a behaviour. Widgets outlive the objects
// that bound them, so the operation runs only while its behaviour is alive.
template <class T, class F>
void BindClick(const WidgetRef& button, T* self, F op) {
    if (Widget* w = button.get())
        w->onClick = [ref = Ref<T>(self), op] {
            if (T* t = ref.get()) op(*t);
        };
}

// Plays the sound of the object a screen names for it (its AudioSource), if it is there.
inline void PlayHeldSound(const Ref<GameObject>& holder) {
    if (!holder) return;
    if (auto* s = holder->GetComponent<AudioSource>()) s->Play();
}

// A sound held by a child object of the menu's systems ("Audio/Click"). The sound
// switches of the audio keeper turn those objects off, so a muted sound stays silent.
class MenuSound {
public:
    void Inspect(Inspector& in, const char* field);
    void Play() const;
    void Stop() const;
    bool playing() const;

private:
    Ref<GameObject> holder_;
};

// The wallet of the menu: the wallet keeper's gold while one runs, else the stored gold
// (AddToWallet of coins_manager.hpp changes it).
int32_t Wallet();

// The map id of "lvlAt" as the shops and rewarded videos name it in analytics: read
// with default 1, an out-of-range value taken as 1 (with one log line).
std::string StageOfProgress();

}  // namespace vb
