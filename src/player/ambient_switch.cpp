/*
 * Makes child sprites drift and flicker around their starting places, and turns that on and off as
 * the hero comes and goes. Play and Stop both call Collect first, so either can run before the
 * emitter's own Start, and both set decided_, so that Start then leaves the choice alone. The
 * switch stops the emitter in its Start, plays it on the hero's entry or contact, and stops it on
 * exit.
 */
#include "player/ambient_switch.hpp"

#include <cmath>

#include "platform/loader.hpp"
#include "platform/physics.hpp"
#include "platform/runtime.hpp"

namespace vb {

void AmbientParticles::Inspect(Inspector& in) {
    in.Field("playOnAwake", playOnAwake);
    in.Field("drift", drift, 0.f);
    in.Field("flicker", flicker, 0.f, 1.f);
}

void AmbientParticles::Collect() {
    // Collects once: a second pass would add the motes again and take drifted places and flickered
    // alphas as their resting values.
    if (collected_) return;
    collected_ = true;
    float phase = 0;
    for (GameObject* c : gameObject().children()) {
        auto* sr = c->GetComponent<SpriteRenderer>();
        if (!sr) continue;
        // Spread the motes' cycles so they never pulse together.
        phase += 2.399f;
        motes_.push_back({c, c->transform.localPosition, phase, sr->color.a});
    }
}

void AmbientParticles::Start() {
    Collect();
    // A switch that already chose (its own Start may run first) keeps its choice.
    if (decided_) return;
    if (playOnAwake) Play();
    else Stop();
}

void AmbientParticles::Show(bool on) {
    for (auto& m : motes_)
        if (m.obj)
            if (auto* sr = m.obj->GetComponent<SpriteRenderer>()) sr->enabled = on;
}

void AmbientParticles::Play() {
    Collect();
    decided_ = true;
    playing_ = true;
    Show(true);
}

void AmbientParticles::Stop() {
    Collect();
    decided_ = true;
    playing_ = false;
    Show(false);
}

void AmbientParticles::Update() {
    // While stopped, t_ stands still, so the next Play carries on from the same point of each
    // cycle.
    if (!playing_) return;
    t_ += Clock().deltaTime;
    for (auto& m : motes_) {
        if (!m.obj) continue;
        float a = t_ * 0.9f + m.phase;
        // With drift 0.3 a mote stays within 0.3 sideways and 0.18 up or down of its home.
        m.obj->SetLocalPosition(m.home + Vec3{std::sin(a) * drift, std::sin(a * 1.7f) * drift * 0.6f, 0});
        // With flicker 0.5 the factor swings between 1 and 0.5, so a mote is never brighter than
        // it was placed.
        if (auto* sr = m.obj->GetComponent<SpriteRenderer>())
            sr->color.a = m.baseAlpha * (1.f - flicker * 0.5f * (1.f + std::sin(a * 2.3f)));
    }
}

namespace {
bool IsHero(Collider2D& other) { return other.gameObject().tag == "Player"; }
}  // namespace

void RenderOptymalization::Start() {
    // Both are the first emitter found here or below, as the level data places one.
    auto* p = gameObject().GetComponentInChildren<AmbientParticles>(true);
    fireFly = p;
    redEyes = p;
    if (fireFly) fireFly->Stop();
    if (redEyes) redEyes->Stop();
}

void RenderOptymalization::OnTriggerEnter(Collider2D& other) {
    if (!IsHero(other)) return;
    if (fireFly) fireFly->Play();
    if (redEyes) redEyes->Play();
}

void RenderOptymalization::OnCollisionStay(Collider2D& other) {
    if (!IsHero(other)) return;
    // Contact is reported again for as long as it lasts, hence the isPlaying test.
    if (fireFly && !fireFly->isPlaying()) fireFly->Play();
    if (redEyes && !redEyes->isPlaying()) redEyes->Play();
}

void RenderOptymalization::OnTriggerExit(Collider2D& other) {
    if (!IsHero(other)) return;
    if (fireFly) fireFly->Stop();
    if (redEyes) redEyes->Stop();
}

}  // namespace vb
