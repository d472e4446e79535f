#pragma once
// The options: music on or off, sound effects on or off, and the touch-control scheme
// (the on-screen joystick or the classic buttons), kept in the store. The audio keeper
// of each scene reads the sound keys every frame; this keeper shows the switches and,
// in a map, the control set of the chosen scheme. A fresh install starts with music
// and sound on and the joystick.
#include "platform/loader.hpp"
#include "platform/ui.hpp"
#include "progression/menu_support.hpp"

namespace vb {

class Options : public Behaviour {
public:
    VB_COMPONENT(Options)
    static Options* MyInstance();
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;

    void buttonMusic();
    void buttonSFXOn();
    void buttonControllerOn();

    WidgetRef ClassicObject, JoysticObject, JoysticArea, AcceptClassicMove, AcceptJoysticMove, AcceptSFX, AcceptMusic;
    // The three switches (buttons of the options screen).
    WidgetRef musicButton, sfxButton, controllerButton;
    MenuSound buttonSound;

    bool classic = false, joystic = false, sfx = false, music = false;
    int classicBit = 0, joysticBit = 0, sfxBit = 0, musicBit = 0;
    int classicTrueOpitons = 0, joysticTrueOpitons = 0, sfxTrueOpitons = 0, musicTrueOpitons = 0;
    int classicValidation = 0, joysticValidation = 0, sfxValidation = 0, musicValidation = 0;

private:
    // The scheme whose control set is up (-1 before the first frame): the sets follow a
    // change of scheme, and are otherwise left to the screens that hide the controls
    // (the pause menu, the end of a map).
    int shownScheme_ = -1;
    void ShowScheme();
};

void RegisterOptionsComponents(ComponentRegistry& r);

}  // namespace vb
