#include "art/art.hpp"

namespace vb {

void RegisterArt() {
    auto& lib = SpriteLibrary::Get();
    // The library outlives scenes and tests re-enter set-up; building the art is the
    // costly part, so a library that already holds it is left alone.
    if (lib.Has("hero1_idle_0")) return;
    for (int skin = 1; skin <= art::kHeroSkins; ++skin)
        for (const auto& anim : art::HeroAnimations())
            for (int f = 0; f < anim.frames; ++f) lib.Register(art::HeroSpriteName(skin, anim.name, f), art::BuildHero(skin, anim.name, f));
    for (auto& [name, sprite] : art::BuildProps()) lib.Register(name, std::move(sprite));
    for (auto& [name, sprite] : art::BuildItemIcons()) lib.Register(name, std::move(sprite));
    for (auto& [name, sprite] : art::BuildRewardArt()) lib.Register(name, std::move(sprite));
    for (int k = 1; k <= art::kSceneries; ++k) {
        std::string prefix = std::string("backdrop_") + art::SceneryPalette(k);
        lib.Register(prefix + "_sky", art::BuildSky(k));
        lib.Register(prefix + "_far", art::BuildLayer(k, art::Layer::Far));
        lib.Register(prefix + "_near", art::BuildLayer(k, art::Layer::Near));
    }
}

}  // namespace vb
