#pragma once
// Where the hero's death path meets the map flow: the map's game manager (life count,
// current checkpoint, respawn) and the loading screen. The flow code provides them;
// without them a death reloads the scene directly.
#include "platform/object.hpp"

namespace vb {

class RespawnHost : public Behaviour {
public:
    virtual int life() const = 0;
    virtual GameObject* currentCheckpoint() const = 0;
    // Places a fresh hero at the checkpoint at once.
    virtual void RespawnPlayer() = 0;
};

class SceneLoaderHost : public Behaviour {
public:
    // Leaves the current scene for `sceneIndex` through the loading screen.
    virtual void LoadScreenGame(int sceneIndex) = 0;
    // A change of scene is under way (nothing in play should start meanwhile).
    virtual bool Busy() const { return false; }
};

// The death panel the hero hides when he is created and the death path shows.
class DeathPanelHost : public Behaviour {
public:
    virtual void ShowPanel(bool shown) = 0;
};

// The hit stop on the hero (a brief global slow-down).
class HitStopHost : public Behaviour {
public:
    virtual void TimeStop(float changeTime, float restoreSpeed, float delay) = 0;
};

}  // namespace vb
