#pragma once
// Small moves on named widgets shared by the menu's reward screens; a widget that the
// layout does not have is passed over, as a hidden one would be.
#include <string>

#include "platform/audio.hpp"
#include "platform/loader.hpp"
#include "platform/ui.hpp"

namespace vb::ui {

inline void Show(const WidgetRef& w, bool shown) {
    if (Widget* p = w.get()) p->active = shown;
}
inline bool Shown(const WidgetRef& w) {
    Widget* p = w.get();
    return p && p->activeInHierarchy();
}
inline void Usable(const WidgetRef& w, bool usable) {
    if (Widget* p = w.get()) p->usable = usable;
}
inline void SetText(const WidgetRef& w, const std::string& text) {
    if (Widget* p = w.get()) p->text = text;
}
inline void Play(const Ref<GameObject>& holder) {
    if (!holder) return;
    if (auto* s = holder->GetComponent<AudioSource>()) s->Play();
}
// A widget reference as a tuning value of its component.
inline void Field(Inspector& in, const char* name, WidgetRef& ref) {
    std::string n = ref.name();
    in.Field(name, n, RefKind::Widget);
    ref.SetName(n);
}
// Binds a button's click to an operation of a live behaviour: a click after the
// behaviour is gone does nothing.
template <class T, class F>
void Bind(const WidgetRef& button, T* self, F op) {
    if (Widget* w = button.get()) w->onClick = [ref = Ref<T>(self), op] {
        if (T* t = ref.get()) op(*t);
    };
}

}  // namespace vb::ui
