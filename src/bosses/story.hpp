#pragma once
// The intro movie: a short scene of the dark lands in which the veiled sorcerer glides
// across the sky while the story is told in a few lines, with music and a skip button.
// At its last moment the movie switches on the object that ends it; ending or skipping
// stops the music and leaves through the loading screen, and between them only one of
// the two ever leaves: the first claims the movie's one exit, and the end also removes
// the skip button so that it cannot be pressed afterwards.
#include <string>
#include <vector>

#include "platform/object.hpp"
#include "platform/ui.hpp"

namespace vb {

class EvilMage : public Behaviour {
public:
    VB_COMPONENT(EvilMage)
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;
    Ref<GameObject> positionEnd;
    Vec3 pos;
    float moveSpeed = 2.f;
};

// The movie's timeline: shows the story's lines at their times in the caption label and
// switches on `finish` when the movie is over.
class IntroMovie : public Behaviour {
public:
    VB_COMPONENT(IntroMovie)
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;
    float length = 24.f;
    Ref<GameObject> finish;
    WidgetRef caption{"MovieCaption"};
    // "seconds;line|seconds;line|..."
    std::string captions;
    float elapsed = 0;
    // The movie has been left, by its end or by the skip: the other does nothing.
    bool left = false;

private:
    struct Line {
        float at;
        std::string text;
    };
    std::vector<Line> lines_;
};

class MovieExit {
public:
    // The first of the two ways out takes the movie's one exit; false for the second.
    static bool Claim();
    // Stops the two music sources (objects holding an AudioSource).
    static void StopMusic(const Ref<GameObject>& music, const Ref<GameObject>& background);
    static void Leave(int scene);
};

class FinishMovie : public Behaviour {
public:
    VB_COMPONENT(FinishMovie)
    void Inspect(Inspector&) override;
    void Start() override;
    Ref<GameObject> music, bacgroundMusic, skipButton;
    int menuScene = 0;
    bool ended = false;
};

class SkipButton : public Behaviour {
public:
    VB_COMPONENT(SkipButton)
    void Inspect(Inspector&) override;
    void Start() override;
    // Return (or the pad's A) and the pause key (Escape, the pad's Start) press the
    // button: a player without a mouse must not be made to sit the movie out.
    void Update() override;
    void Click_MainMenu(int lvl);
    Ref<GameObject> music, bacgroundMusic, finishButton;
    WidgetRef button{"ButtonSkip"};
    // The scene the button leaves for (set with the button).
    int lvl = 0;
    bool skipped = false;
};

}  // namespace vb
