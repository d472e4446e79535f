/*
 * Keeps the music, sound-effect and control-scheme switches in the settings store and mirrors them
 * on the options widgets. Two kinds of stored value work together: the Validation values tell
 * Start whether a default applies, and the Bit values hold the state in force. Start writes the
 * default bits, Update reloads the flags from the bits on every call, and the button handlers
 * write both kinds. A change made only to the member flags would therefore be lost at the next
 * Update.
 */
#include "progression/options.hpp"

#include "platform/runtime.hpp"
#include "progression/keys.hpp"

namespace vb {

Options* Options::MyInstance() { return ActiveScene().Instance<Options>(); }

void Options::Inspect(Inspector& in) {
    struct {
        const char* field;
        WidgetRef& ref;
    } widgets[] = {{"ClassicObject", ClassicObject},         {"JoysticObject", JoysticObject},
                   {"JoysticArea", JoysticArea},             {"AcceptClassicMove", AcceptClassicMove},
                   {"AcceptJoysticMove", AcceptJoysticMove}, {"AcceptSFX", AcceptSFX},
                   {"AcceptMusic", AcceptMusic},             {"musicButton", musicButton},
                   {"sfxButton", sfxButton},                 {"controllerButton", controllerButton}};
    for (auto& w : widgets) InspectWidget(in, w.field, w.ref);
    buttonSound.Inspect(in, "buttonSound");
}

void Options::Start() {
    BindClick(musicButton, this, [](Options& o) { o.buttonMusic(); });
    BindClick(sfxButton, this, [](Options& o) { o.buttonSFXOn(); });
    BindClick(controllerButton, this, [](Options& o) { o.buttonControllerOn(); });
    auto& st = Rt().store();
    // Defaults for switches never pressed: music and sound on, the joystick.
    classicValidation = keys::Get(st, keys::classicValidation);
    joysticValidation = keys::Get(st, keys::joysticValidation);
    sfxValidation = keys::Get(st, keys::sfxValidation);
    musicValidation = keys::Get(st, keys::musicValidation);
    // Zero means the default still holds, so it reads as on here, while the classic scheme below
    // needs a nonzero value.
    joystic = joysticValidation == 0;
    sfx = sfxValidation == 0;
    music = musicValidation == 0;
    if (classicValidation != 0 && classicTrueOpitons == 0) {
        classic = true;
        AcceptClassicMove.SetActive(true);
        ClassicObject.SetActive(true);
        keys::Set(st, keys::classicBit, classicBit = 1);
    } else {
        classic = false;
        ClassicObject.SetActive(false);
    }
    if (joystic && joysticTrueOpitons == 0) {
        AcceptJoysticMove.SetActive(true);
        JoysticObject.SetActive(true);
        JoysticArea.SetActive(true);
        keys::Set(st, keys::joysticBit, joysticBit = 1);
    } else {
        joystic = false;
        JoysticObject.SetActive(false);
        JoysticArea.SetActive(false);
    }
    if (sfx && sfxTrueOpitons == 0) {
        AcceptSFX.SetActive(true);
        keys::Set(st, keys::sfxBit, sfxBit = 1);
    } else {
        sfx = false;
    }
    // Once the button has been pressed, the stored bit is left alone so the player's choice
    // survives. With musicValidation 1 and musicBit 0, this block is skipped and Update then reads
    // 0, keeping the mark hidden.
    if (music && musicTrueOpitons == 0) {
        AcceptMusic.SetActive(true);
        keys::Set(st, keys::musicBit, musicBit = 1);
    }
    // Whatever the stored flags say, one control set is up: a store whose two scheme
    // flags disagree would otherwise leave a touch player with no way to move.
    shownScheme_ = -1;
    // The -1 matches neither scheme number, so this call can't return early and does set the
    // widgets.
    ShowScheme();
}

// Only `classic` decides, so the two control sets are never both switched on here, even if
// `joystic` disagrees. The widgets are touched only when the scheme changes, which keeps the call
// from Update cheap.
void Options::ShowScheme() {
    int scheme = classic ? 1 : 0;
    if (scheme == shownScheme_) return;
    shownScheme_ = scheme;
    ClassicObject.SetActive(classic);
    JoysticObject.SetActive(!classic);
    JoysticArea.SetActive(!classic);
}

void Options::Update() {
    auto& st = Rt().store();
    classicTrueOpitons = keys::Get(st, keys::classicBit);
    joysticTrueOpitons = keys::Get(st, keys::joysticBit);
    sfxTrueOpitons = keys::Get(st, keys::sfxBit);
    musicTrueOpitons = keys::Get(st, keys::musicBit);
    classic = classicTrueOpitons == 1;
    joystic = joysticTrueOpitons == 1;
    sfx = sfxTrueOpitons == 1;
    music = musicTrueOpitons == 1;
    AcceptClassicMove.SetActive(classic);
    AcceptJoysticMove.SetActive(joystic);
    AcceptSFX.SetActive(sfx);
    AcceptMusic.SetActive(music);
    ShowScheme();
}

// Validation becomes 1 on the first press and stays 1, whichever way the switch goes, so Start
// stops applying the default. From music on, a press hides the mark and stores bit 0; the next
// press stores 1.
void Options::buttonMusic() {
    buttonSound.Play();
    auto& st = Rt().store();
    keys::Set(st, keys::musicValidation, musicValidation = 1);
    AcceptMusic.SetActive(!music);
    music = !music;
    keys::Set(st, keys::musicBit, musicBit = music ? 1 : 0);
}

void Options::buttonSFXOn() {
    buttonSound.Play();
    auto& st = Rt().store();
    keys::Set(st, keys::sfxValidation, sfxValidation = 1);
    AcceptSFX.SetActive(!sfx);
    sfx = !sfx;
    keys::Set(st, keys::sfxBit, sfxBit = sfx ? 1 : 0);
}

// Both Validation values are written alike, 0 for the joystick and 1 for classic, because Start
// reads them in opposite senses. The bits are written as opposites: choosing classic stores
// classicBit 1 and joysticBit 0, which Update then reads back.
void Options::buttonControllerOn() {
    buttonSound.Play();
    auto& st = Rt().store();
    if (classic) {
        keys::Set(st, keys::joysticValidation, joysticValidation = 0);
        keys::Set(st, keys::classicValidation, classicValidation = 0);
        AcceptClassicMove.SetActive(false);
        AcceptJoysticMove.SetActive(true);
        classic = false;
        joystic = true;
        keys::Set(st, keys::classicBit, classicBit = 0);
        keys::Set(st, keys::joysticBit, joysticBit = 1);
    } else {
        keys::Set(st, keys::classicValidation, classicValidation = 1);
        keys::Set(st, keys::joysticValidation, joysticValidation = 1);
        AcceptClassicMove.SetActive(true);
        AcceptJoysticMove.SetActive(false);
        classic = true;
        joystic = false;
        keys::Set(st, keys::classicBit, classicBit = 1);
        keys::Set(st, keys::joysticBit, joysticBit = 0);
    }
    ShowScheme();
}

void RegisterOptionsComponents(ComponentRegistry& r) { r.Add<Options>(); }

}  // namespace vb
