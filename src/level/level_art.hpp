#pragma once
// The look of chests, breakables, falling traps, platforms and hazards, in the game's
// silhouette style, registered in the SpriteLibrary by name.
namespace vb {

// Registers every sprite this subsystem's templates name. A second call is a no-op.
void RegisterLevelArt();

}  // namespace vb
