/*
 * Runs the intro movie: a figure glides to its end point, captions follow a clock, and the movie
 * is left either at its end or by a skip. IntroMovie switches on its finish object when the time
 * is up, and FinishMovie does its work in Start; SkipButton reacts to a click or a key. Both ways
 * out go through MovieExit::Claim, which keeps its flag on the IntroMovie, so whichever comes
 * second does nothing. The winner removes the button, logs an event, stops the music and then
 * loads the next scene.
 */
#include "bosses/story.hpp"

#include <sstream>

#include "platform/audio.hpp"
#include "platform/errors.hpp"
#include "platform/loader.hpp"
#include "platform/runtime.hpp"
#include "player/respawn_hooks.hpp"

namespace vb {

void EvilMage::Inspect(Inspector& in) {
    in.Object("positionEnd", positionEnd);
    in.Field("moveSpeed", moveSpeed, 0.f);
}

// The goal is read once, so moving positionEnd later has no effect. Without one the goal is the
// starting place and the figure stays put.
void EvilMage::Start() { pos = positionEnd ? positionEnd->position() : gameObject().position(); }

void EvilMage::Update() {
    Vec3 here = gameObject().position();
    Vec3 d = pos - here;
    float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Close enough counts as arrived; this also keeps the division by len below away from zero.
    if (len <= 1e-5f) return;
    float step = Clock().deltaTime * moveSpeed;
    // A step that would reach or pass the goal lands exactly on it, so the figure never overshoots
    // and swings back.
    if (step >= len) {
        gameObject().SetPosition(pos);
        return;
    }
    // Moves by the fraction step / len of the remaining way: with a step of 1 and 4 left, a
    // quarter of d.
    gameObject().SetPosition(here + d * (step / len));
}

void IntroMovie::Inspect(Inspector& in) {
    in.Field("length", length, 0.f);
    in.Object("finish", finish);
    std::string c = caption.name();
    in.Field("caption", c);
    caption.SetName(c);
    in.Field("captions", captions);
}

void IntroMovie::Start() {
    lines_.clear();
    std::stringstream ss(captions);
    std::string item;
    while (std::getline(ss, item, '|')) {
        // Only the first semicolon splits, so the text may hold more: "3.5;Night; falls" shows
        // "Night; falls" at 3.5 seconds. An item with no semicolon is skipped.
        auto semi = item.find(';');
        if (semi == std::string::npos) continue;
        try {
            lines_.push_back({std::stof(item.substr(0, semi)), item.substr(semi + 1)});
        } catch (const std::exception&) {
            throw DataError(ActiveScene().file, gameObject().name, "IntroMovie.captions",
                            "a line must start with its time in seconds: \"" + item + "\"");
        }
    }
    // The finish object must be off until the movie is over, since switching it on is what ends
    // the movie.
    if (GameObject* f = finish.get()) f->SetActive(false);
    if (Widget* w = caption.get()) w->text.clear();
}

void IntroMovie::Update() {
    elapsed += Clock().deltaTime;
    if (Widget* w = caption.get()) {
        std::string text;
        // The last line in the list whose time has come wins, so captions must be written in
        // rising time order. With times 1, 5 and 9 and 6 seconds elapsed, the second shows; before
        // 1 the caption is empty.
        for (auto& l : lines_)
            if (elapsed >= l.at) text = l.text;
        w->text = text;
    }
    if (elapsed >= length)
        if (GameObject* f = finish.get(); f && !f->activeSelf()) f->SetActive(true);
}

// Testing takes the exit as well, so call it only when ready to leave. A scene with no IntroMovie
// has no flag to share, and each call there succeeds.
bool MovieExit::Claim() {
    auto* movie = ActiveScene().FindObjectOfType<IntroMovie>(true);
    if (!movie) return true;
    if (movie->left) return false;
    movie->left = true;
    return true;
}

void MovieExit::StopMusic(const Ref<GameObject>& music, const Ref<GameObject>& background) {
    for (auto* r : {&music, &background})
        if (GameObject* o = r->get())
            if (auto* s = o->GetComponent<AudioSource>()) s->Stop();
}

void MovieExit::Leave(int scene) {
    if (auto* loader = ActiveScene().Instance<SceneLoaderHost>()) loader->LoadScreenGame(scene);
    else Rt().LoadScene(scene);
}

namespace {
void RemoveButton(GameObject* holder, const WidgetRef& w) {
    if (Widget* b = w.get()) {
        b->active = false;
        b->usable = false;
    }
    if (holder) holder->scene().Destroy(holder);
}
}  // namespace

void FinishMovie::Inspect(Inspector& in) {
    in.Object("music", music);
    in.Object("bacgroundMusic", bacgroundMusic);
    in.Object("skipButton", skipButton);
    in.Field("menuScene", menuScene, 0);
}

void FinishMovie::Start() {
    // A skip that came first has left already: one load, one event.
    if (!MovieExit::Claim()) return;
    if (GameObject* s = skipButton.get()) {
        // The widget's reference lives on the SkipButton component; a holder without one is still
        // destroyed.
        auto* sb = s->GetComponent<SkipButton>();
        RemoveButton(s, sb ? sb->button : WidgetRef());
    }
    ended = true;
    if (auto* a = Rt().services().analytics) a->LogEvent("Intro_Movie", "End", "End_intro");
    MovieExit::StopMusic(music, bacgroundMusic);
    MovieExit::Leave(menuScene);
}

void SkipButton::Inspect(Inspector& in) {
    in.Object("music", music);
    in.Object("bacgroundMusic", bacgroundMusic);
    in.Object("finishButton", finishButton);
    std::string b = button.name();
    in.Field("button", b, RefKind::Widget);
    button.SetName(b);
    in.Field("lvl", lvl, 0);
}

void SkipButton::Start() {
    // The callback holds a Ref and checks it on each click instead of keeping a bare pointer. lvl
    // is read at the click, so a later change to it counts.
    if (Widget* b = button.get()) b->onClick = [self = Ref<SkipButton>(this)] {
        if (auto* s = self.get()) s->Click_MainMenu(s->lvl);
    };
}

void SkipButton::Update() {
    auto& in = Rt().input();
    if (in.MenuKeyDown(MenuKey::Confirm) || in.GetKeyDown(kPauseControl)) Click_MainMenu(lvl);
}

void SkipButton::Click_MainMenu(int scene) {
    // Claim stands last because it has a side effect: a click refused by the earlier tests must
    // not use up the exit.
    if (skipped || gameObject().pendingDestroy() || !MovieExit::Claim()) return;
    skipped = true;
    // This marks the component's own object for destruction, yet the lines below still read its
    // fields, so the object has to outlive this call.
    RemoveButton(&gameObject(), button);
    if (auto* a = Rt().services().analytics) a->LogEvent("Intro_Movie", "Skip", "Skip_intro");
    MovieExit::StopMusic(music, bacgroundMusic);
    MovieExit::Leave(scene);
}

}  // namespace vb
