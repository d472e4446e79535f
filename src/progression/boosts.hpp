#pragma once
// The boosts of the pre-map panel: one of three for the coming map (more health, more
// arrows or an elixir for better critical hits), paid with gold or earned by watching
// a rewarded video. Taking one closes the offer of the other two. The boost reaches the
// map through its store keys; the hero, the tally and the damage handlers consume it,
// and the menu's next start clears whatever was not used.
#include <string>

#include "platform/loader.hpp"
#include "platform/ui.hpp"
#include "progression/keys.hpp"
#include "progression/menu_support.hpp"

namespace vb {

class Boosts : public Behaviour {
public:
    VB_COMPONENT(Boosts)
    static Boosts* MyInstance();
    void Inspect(Inspector&) override;
    void Start() override;

    void openBoost1Window();
    void openBoost2Window();
    void openBoost3Window();
    void backBoosts();
    // Hides the windows and their back button (the panel opening, or the boost taken).
    void CloseWindows();
    // Closes an open window (the back key); false when none was open.
    bool BackKey();

    // Boost k (1 life, 2 quiver, 3 elixir) was taken: its window closes, its offer
    // becomes its taken marker and the other two offers stop working.
    void Taken(int k);
    // The boost taken in this visit of the menu, 0 for none.
    int taken() const { return taken_; }

    WidgetRef boost1, boost2, boost3, boost1Agree, boost2Agree, boost3Agree, boost1Window, boost2Window, boost3Window,
        backBoost, backManager;
    MenuSound clickButton, backButton;

private:
    void OpenWindow(const WidgetRef& window);
    int taken_ = 0;
};

// One boost on sale. The three differ only in their keys and placement.
class BoostOffer : public Behaviour {
public:
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;
    bool buyBoostForGold();
    void buyBoostForAd();
    // The reward of the video: the boost without gold. False when it came too late
    // (another boost was taken meanwhile).
    bool Rewarded();

    int boostPrice = 125;
    WidgetRef gooldButton, gooldText, videoButton;
    MenuSound clickButton, backButton;

protected:
    BoostOffer(int index, const char* placement) : index_(index), placement_(placement) {}
    // Writes the boost's keys (without its icon key).
    virtual void WriteKeys(SettingsStore& store) = 0;
    virtual const keys::IntKey& IconKey() const = 0;

private:
    int index_;
    const char* placement_;
    bool Grant();
};

class LifeBoost : public BoostOffer {
public:
    VB_COMPONENT(LifeBoost)
    LifeBoost() : BoostOffer(1, "LifeBoostRewarded") {}
    static LifeBoost* MyInstance();
    void Inspect(Inspector&) override;
    int boostHealth = 5;

protected:
    void WriteKeys(SettingsStore& store) override;
    const keys::IntKey& IconKey() const override { return keys::BoostHealthIcon; }
};

class QuiverBoost : public BoostOffer {
public:
    VB_COMPONENT(QuiverBoost)
    QuiverBoost() : BoostOffer(2, "QuiverBoostRewarded") {}
    static QuiverBoost* MyInstance();
    void Inspect(Inspector&) override;
    int boostQuivers = 5;

protected:
    void WriteKeys(SettingsStore& store) override;
    const keys::IntKey& IconKey() const override { return keys::BoostQuiversIcon; }
};

class ElixirBoost : public BoostOffer {
public:
    VB_COMPONENT(ElixirBoost)
    ElixirBoost() : BoostOffer(3, "ElixirBoostRewarded") {}
    static ElixirBoost* MyInstance();
    void Inspect(Inspector&) override;
    float boostElixirCritChange = 0.05f, boostElixirCritDmg = 0.2f;

protected:
    void WriteKeys(SettingsStore& store) override;
    const keys::IntKey& IconKey() const override { return keys::BoostElixirIcon; }
};

void RegisterBoostComponents(ComponentRegistry& r);

}  // namespace vb
