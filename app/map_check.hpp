#pragma once
// The map checker behind tools/mapcheck: loads scenes as the game does (so every
// object is validated against its template), checks that a map has the objects play
// needs, and proves the map can be finished by searching the tile grid with the hero's
// own movement: his walk, jump, air jump, wall slide and wall jump, and dash, taken
// from the hero placed in that map (template values and per-map overrides), stepped
// the way his controller steps them. Cracking platforms bear him for the while they
// hold after his first touch, moving platforms carry him along their way on their own
// clock, and jump mushrooms throw him up.
//
// Spots are given as the column and row of the map's tile grid, counted from 1 at
// the top left, as in the text drawings under data/scenes/src.
#include <map>
#include <string>
#include <vector>

namespace vb {

struct MapProblem {
    std::string map;
    int column = 0, row = 0;  // 0 when the problem has no spot
    std::string what;
    std::string Line() const;
};

struct MapReport {
    std::vector<MapProblem> problems;
    bool finishable = false;
    long statesSearched = 0;
    std::vector<std::string> checked;  // the files looked at, in order
};

// The hero's reach, read from a placed hero.
struct HeroReach {
    float movementSpeed = 0, jumpForce = 0, gravity = 0, mass = 1;
    int amountOfJump = 0;
    float wallJumpForce = 0, wallJumpDirX = 0, wallJumpDirY = 0;
    float wallSlideSpeed = 0, airDragMultiplier = 1;
    float jumpTimerSet = 0, wallJumpTimerSet = 0, wallJumpStartTimerSet = 0;
    float dashTime = 0, dashSpeed = 0, dashCoolDown = 0;
    float halfWidth = 0.35f, halfHeight = 0.9f;
    float groundCheckX = 0, groundCheckY = -0.9f, groundCheckRadius = 0.2f;
    float wallCheckX = 0.3f, wallCheckY = 0, wallCheckDistance = 0.3f;
    float fixedDelta = 0.02f;
};

// What a map holds and how long its way is, for reading the rise in difficulty from
// map to map (mapcheck --stats). Kinds are template names.
struct MapStats {
    std::string map, problem;  // problem: why the map could not be read (then nothing else is set)
    int width = 0, height = 0;  // tiles
    std::map<std::string, int> enemies, traps, platforms, breakables;
    int chests = 0, secrets = 0, checkpoints = 0, hearts = 0, quivers = 0, coins = 0, hints = 0;
    bool routeFound = false;
    long routeGaveUpAfter = 0;  // states searched when the search stopped at its limit, or 0
    float routeSeconds = 0, routeMetres = 0;  // the quickest route found from the start to the exit
    int EnemyCount() const;
    // One block of lines: the map's size and route, then one line a group.
    std::string Text() const;
};

// stateLimit bounds the quickest-route search (the checker's own limit unless given).
MapStats StatsOfScene(const std::string& path, const std::string& label, long stateLimit = 0);
// The maps of the scene table, and the map files built ahead of it, in play order.
std::vector<MapStats> StatsOfAllMaps();

// Checks one scene file. `label` names it in the lines ("1-2"); `isMap` asks for the
// objects of a playable map and the route to its exit. `withSystems` also asks for the
// objects placed once per map (camera, controls, map systems); sketches of a route
// leave them out. `sceneIndex`, the map's place in the scene table, also has its end
// screen's next map checked: it must be in the table unless this is the last map there.
MapReport CheckScene(const std::string& path, const std::string& label, bool isMap, bool withSystems = true,
                     int sceneIndex = -1);

// Checks every scene of the scene table, and every map file built ahead of it
// (data/scenes/1-9.tmj while the table stops before 1-9); the maps (indices 1 to 36)
// also for objects and route.
MapReport CheckAllScenes();

}  // namespace vb
