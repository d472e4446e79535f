#include "app/map_check.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <queue>
#include <sstream>
#include <limits>
#include <numeric>
#include <memory>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "app/game_setup.hpp"
#include "enemies/entity.hpp"
#include "flow/level_end.hpp"
#include "flow/map_play.hpp"
#include "level/breakables.hpp"
#include "level/checkpoints.hpp"
#include "level/collectibles.hpp"
#include "level/falling_traps.hpp"
#include "level/hazards.hpp"
#include "level/platforms.hpp"
#include "platform/audio.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "platform/runtime.hpp"
#include "platform/store.hpp"
#include "player/player_controller.hpp"
#include "progression/options.hpp"
#include "player/respawn_hooks.hpp"
#include "player/touch_controls.hpp"
#include "progression/keys.hpp"

namespace vb {

std::string MapProblem::Line() const {
    if (column > 0) return map + ": problem at column " + std::to_string(column) + " row " + std::to_string(row) + ": " + what;
    return map + ": problem: " + what;
}

namespace {

using nlohmann::json;

// The ground as a grid of solid cells, row 0 at the top, one metre a cell.
struct Grid {
    int w = 0, h = 0;
    std::vector<uint8_t> solid;
    // Nothing outside the grid, as in the physics world: a map keeps the hero in by its
    // own walls.
    bool Solid(int c, int r) const {
        if (c < 0 || c >= w || r < 0 || r >= h) return false;
        return solid[r * w + c] != 0;
    }
    bool SolidAt(float x, float y) const { return Solid(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(h - y))); }
    int Column(float x) const { return static_cast<int>(std::floor(x)) + 1; }
    int Row(float y) const { return static_cast<int>(std::floor(h - y)) + 1; }
};

struct Rect {
    float x0, y0, x1, y1;
    bool Overlaps(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// Ground that is not tiles. A cracking platform holds for a while after the hero first
// touches it and is gone after that; a moving platform shuttles between its two ends
// and carries whoever stands on it; a jump mushroom throws the hero up when he drops
// onto it.
struct Platform {
    Rect rest;            // where it stands when the map starts
    Vec2 travel;          // from its first end to its second (nothing for a cracking one)
    float speed = 0;      // metres a second along the way
    float holds = -1;     // a cracking one: seconds it holds after the touch
    bool Moves() const { return speed > 0 && (travel.x != 0 || travel.y != 0); }
    // It leaves its first end at once, turns at each end and comes back, as it is stepped.
    Vec2 Offset(float t) const {
        if (!Moves()) return {0, 0};
        float len = travel.Length(), leg = len / speed;
        float s = std::fmod(t, 2 * leg);
        float u = s < leg ? s / leg : 2 - s / leg;
        return travel * u;
    }
    Rect At(float t) const {
        Vec2 o = Offset(t);
        return {rest.x0 + o.x, rest.y0 + o.y, rest.x1 + o.x, rest.y1 + o.y};
    }
};
struct Spring {
    Rect area;
    float force;
};
// The cracking platforms a search follows one by one; a map with more is refused.
constexpr int kMaxCracking = 32;
struct Extras {
    std::vector<Platform> platforms;  // the cracking ones first, by index below kMaxCracking
    std::vector<Spring> springs;
    int cracking = 0;
    // The moving platforms stand again as they stood after this many seconds: near
    // them the search tells states apart by where in it they are. 0 when nothing moves.
    float cycle = 0;
    // Where that matters: the ground each moving platform sweeps, and some way around it.
    // Far from them, states that differ only in the time are one; the hero can wait
    // for a platform where he reaches it.
    std::vector<Rect> timed;
    bool Timed(float x, float y) const {
        for (auto& r : timed)
            if (x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1) return true;
        return false;
    }
};

float Num(Behaviour& b, const char* field, float fallback) {
    json v = ReadField(b, field);
    return v.is_number() ? v.get<float>() : fallback;
}
std::pair<float, float> Pair(Behaviour& b, const char* field, std::pair<float, float> fallback) {
    json v = ReadField(b, field);
    if (v.is_array() && v.size() >= 2 && v[0].is_number() && v[1].is_number()) return {v[0].get<float>(), v[1].get<float>()};
    return fallback;
}

HeroReach ReadReach(PlayerController& pc, Scene& scene) {
    HeroReach r;
    r.movementSpeed = Num(pc, "movementSpeed", 0);
    r.jumpForce = Num(pc, "jumpForce", 0);
    r.amountOfJump = static_cast<int>(Num(pc, "amountOfJump", 0));
    r.wallJumpForce = Num(pc, "wallJumpForce", 0);
    auto [dx, dy] = Pair(pc, "wallJumpDirection", {1, 2});
    float len = std::sqrt(dx * dx + dy * dy);
    r.wallJumpDirX = len > 0 ? dx / len : 0;
    r.wallJumpDirY = len > 0 ? dy / len : 0;
    r.wallSlideSpeed = Num(pc, "wallSlideSpeed", 0);
    r.airDragMultiplier = Num(pc, "airDragMultiplier", 1);
    r.jumpTimerSet = Num(pc, "jumpTimerSet", 0);
    r.wallJumpTimerSet = Num(pc, "wallJumpTimerSet", 0);
    r.wallJumpStartTimerSet = Num(pc, "wallJumpStartTimerSet", 0);
    r.dashTime = Num(pc, "dashTime", 0);
    r.dashSpeed = Num(pc, "dashSpeed", 0);
    r.dashCoolDown = Num(pc, "dashCoolDown", 0);
    r.groundCheckRadius = Num(pc, "groundCheckRadius", 0.2f);
    r.wallCheckDistance = Num(pc, "wallCheckDistance", 0.3f);
    GameObject& hero = pc.gameObject();
    Vec2 at = hero.position().xy();
    if (auto* rb = hero.GetComponent<Rigidbody2D>()) {
        r.gravity = -scene.physics().gravity().y * Num(*rb, "gravityScale", 1);
        r.mass = std::max(0.001f, Num(*rb, "mass", 1));
    }
    if (auto* cap = hero.GetComponent<CapsuleCollider2D>()) {
        auto [w, h] = Pair(*cap, "size", {0.7f, 1.8f});
        r.halfWidth = w / 2;
        r.halfHeight = h / 2;
    } else if (auto* box = hero.GetComponent<BoxCollider2D>()) {
        auto [w, h] = Pair(*box, "size", {0.7f, 1.8f});
        r.halfWidth = w / 2;
        r.halfHeight = h / 2;
    }
    if (pc.groundCheck) {
        Vec2 g = pc.groundCheck->position().xy() - at;
        r.groundCheckX = g.x;
        r.groundCheckY = g.y;
    }
    if (pc.wallCheck) {
        Vec2 w = pc.wallCheck->position().xy() - at;
        // Measured facing right: the check turns with the hero.
        r.wallCheckX = hero.turned() ? -w.x : w.x;
        r.wallCheckY = w.y;
    }
    // The on-screen dash button adds its own cool-down to the hero's.
    if (auto* dash = scene.FindObjectOfType<DashButton>()) r.dashCoolDown = std::max(r.dashCoolDown, Num(*dash, "cooldownTime", 0));
    r.fixedDelta = Time::kStandardFixedDelta;
    return r;
}

// The hero as his controller steps him, on the tile grid instead of the physics world.
struct Body {
    float x, y, vx = 0, vy = 0;
    int facing = 1, jumpsLeft = 0, lastWallJumpDir = 0;
    bool grounded = false, wall = false, wallSliding = false, canNormalJump = false, canWallJump = false;
    bool attempting = false, hasWallJumped = false, canMove = true, canFlip = true, dashing = false;
    float jumpTimer = 0, wallJumpTimer = 0, wallJumpStop = 0, dashLeft = 0, sinceDash = 1e9f;
    // The platforms: the clock they move by, the one stood on (-1 none), when each
    // cracking one was first touched (below 0: not yet), and whether a mushroom is under him.
    float t = 0;
    int standOn = -1;
    bool onSpring = false;
    std::array<float, kMaxCracking> touched;
    Body() { touched.fill(-1); }
};

class Model {
public:
    Model(const HeroReach& r, const Grid& g, const Extras& x) : r_(r), g_(g), x_(x) {}

    Rect Box(const Body& b) const { return {b.x - r_.halfWidth, b.y - r_.halfHeight, b.x + r_.halfWidth, b.y + r_.halfHeight}; }

    // A press of the jump button (the jump happens on its release, as JumpUp).
    void Jump(Body& b, int dir) const {
        bool left = b.jumpsLeft > 0, now;
        if (b.grounded) now = left && b.wall;
        else if (b.wall) now = left && (dir == 0 || dir == b.facing);
        else now = left;
        if (now) NormalJump(b);
        else {
            b.attempting = true;
            b.jumpTimer = r_.jumpTimerSet;
        }
    }
    bool CanDash(const Body& b) const { return b.sinceDash >= r_.dashCoolDown; }
    void Dash(Body& b) const {
        b.dashing = true;
        b.dashLeft = r_.dashTime;
        b.sinceDash = 0;
    }

    // One physics step: the world moves the body, then the controller runs.
    void Step(Body& b, int dir) const {
        const float dt = r_.fixedDelta;
        Carry(b, dt);
        float t = b.t + dt;
        b.vy -= r_.gravity * dt;
        float bx = b.x;
        MoveX(b, b.vx * dt);
        PlatformsX(b, bx, t);
        float by = b.y;
        MoveY(b, b.vy * dt);
        PlatformsY(b, by, b.t, t);
        b.t = t;
        Touch(b, t);
        Springs(b);
        // CheckJump
        if (b.jumpTimer > 0) {
            if (b.grounded) NormalJump(b);
            else if (b.wall && dir != 0 && dir != b.facing) WallJump(b, dir);
        }
        if (b.attempting) b.jumpTimer -= dt;
        if (b.wallJumpTimer > 0) {
            if (b.hasWallJumped && dir == -b.lastWallJumpDir) {
                b.vy = 0;
                b.hasWallJumped = false;
            } else {
                b.wallJumpTimer -= dt;
            }
        }
        // Turning
        if ((b.facing > 0 && dir < 0) || (b.facing < 0 && dir > 0))
            if (!b.wallSliding && b.canFlip) b.facing = -b.facing;
        // CheckIfCanJump, CheckIfWallSliding
        if (b.grounded && b.vy <= 0.01f) b.jumpsLeft = r_.amountOfJump + 1;
        b.canWallJump = b.wall && !b.grounded;
        b.canNormalJump = b.jumpsLeft > 0;
        b.wallSliding = b.wall && !b.grounded;
        // ApplyMovment
        if (!b.grounded && !b.wallSliding && dir == 0) b.vx *= r_.airDragMultiplier;
        else if (b.canMove && !b.wall) b.vx = dir * r_.movementSpeed;
        else if (b.wall && !b.grounded && b.wallJumpStop <= 0) {
            b.vx = dir * r_.movementSpeed;
            b.wallJumpStop = r_.wallJumpStartTimerSet;
        }
        if (b.wallSliding && b.vy < -r_.wallSlideSpeed) b.vy = -r_.wallSlideSpeed;
        Surroundings(b);
        // CheckDash
        if (b.dashing) {
            if (b.dashLeft > 0) {
                b.canMove = false;
                b.canFlip = false;
                b.vx = r_.dashSpeed * b.facing;
                b.vy = 0;
                b.dashLeft -= dt;
            }
            if (b.dashLeft <= 0 || b.wall) {
                b.dashing = false;
                b.canMove = true;
                b.canFlip = true;
            }
        }
        b.wallJumpStop = std::max(0.f, b.wallJumpStop - dt);
        b.sinceDash += dt;
    }

    void Surroundings(Body& b) const {
        float gx = b.x + r_.groundCheckX, gy = b.y + r_.groundCheckY, rad = r_.groundCheckRadius;
        b.grounded = false;
        for (int c = static_cast<int>(std::floor(gx - rad)); c <= static_cast<int>(std::floor(gx + rad)) && !b.grounded; ++c)
            for (int rr = static_cast<int>(std::floor(g_.h - gy - rad)); rr <= static_cast<int>(std::floor(g_.h - gy + rad)); ++rr) {
                if (!g_.Solid(c, rr) || rr < 0 || rr >= g_.h) continue;
                float top = g_.h - rr, bottom = top - 1;
                float nx = std::clamp(gx, static_cast<float>(c), static_cast<float>(c + 1));
                float ny = std::clamp(gy, bottom, top);
                if ((nx - gx) * (nx - gx) + (ny - gy) * (ny - gy) <= rad * rad) {
                    b.grounded = true;
                    break;
                }
            }
        b.standOn = -1;
        for (size_t i = 0; i < x_.platforms.size() && !b.grounded; ++i) {
            if (!Present(b, i, b.t)) continue;
            Rect p = x_.platforms[i].At(b.t);
            float nx = std::clamp(gx, p.x0, p.x1), ny = std::clamp(gy, p.y0, p.y1);
            if ((nx - gx) * (nx - gx) + (ny - gy) * (ny - gy) <= rad * rad) {
                b.grounded = true;
                b.standOn = static_cast<int>(i);
            }
        }
        float wx = b.x + r_.wallCheckX * b.facing, wy = b.y + r_.wallCheckY;
        b.wall = false;
        for (float d = 0; d <= r_.wallCheckDistance + 1e-4f; d += 0.05f)
            if (g_.SolidAt(wx + d * b.facing, wy) ||
                PlatformAt(b, b.t, wx + d * b.facing - 1e-3f, wy - 1e-3f, wx + d * b.facing + 1e-3f, wy + 1e-3f)) {
                b.wall = true;
                break;
            }
    }

private:
    const HeroReach& r_;
    const Grid& g_;
    const Extras& x_;

    // A platform is there at time t: a cracking one until it has held its while.
    bool Present(const Body& b, size_t i, float t) const {
        const Platform& p = x_.platforms[i];
        return p.holds < 0 || b.touched[i] < 0 || t - b.touched[i] < p.holds;
    }
    bool PlatformAt(const Body& b, float t, float x0, float y0, float x1, float y1) const {
        Rect q{x0, y0, x1, y1};
        for (size_t i = 0; i < x_.platforms.size(); ++i)
            if (Present(b, i, t) && x_.platforms[i].At(t).Overlaps(q)) return true;
        return false;
    }
    // The world moves the platforms, carries the one stood on with its rider, and the
    // hero meets their sides, tops and bottoms as he meets tiles.
    void Carry(Body& b, float dt) const {
        if (b.standOn < 0) return;
        const Platform& p = x_.platforms[b.standOn];
        Vec2 d = p.Offset(b.t + dt) - p.Offset(b.t);
        if (d.x == 0 && d.y == 0) return;
        float vx = b.vx, vy = b.vy;
        MoveX(b, d.x);
        MoveY(b, d.y);
        b.vx = vx;
        b.vy = vy;
    }
    void PlatformsX(Body& b, float before, float t) const {
        const float e = 1e-3f;
        float y0 = b.y - r_.halfHeight + e, y1 = b.y + r_.halfHeight - e;
        for (size_t i = 0; i < x_.platforms.size(); ++i) {
            if (!Present(b, i, t)) continue;
            Rect p = x_.platforms[i].At(t);
            if (y1 <= p.y0 || y0 >= p.y1) continue;
            if (b.x > before && before + r_.halfWidth <= p.x0 + e && b.x + r_.halfWidth > p.x0) {
                b.x = p.x0 - r_.halfWidth;
                b.vx = 0;
            } else if (b.x < before && before - r_.halfWidth >= p.x1 - e && b.x - r_.halfWidth < p.x1) {
                b.x = p.x1 + r_.halfWidth;
                b.vx = 0;
            }
        }
    }
    void PlatformsY(Body& b, float before, float t0, float t) const {
        const float e = 1e-3f;
        float x0 = b.x - r_.halfWidth + e, x1 = b.x + r_.halfWidth - e;
        for (size_t i = 0; i < x_.platforms.size(); ++i) {
            if (!Present(b, i, t)) continue;
            Rect was = x_.platforms[i].At(t0), p = x_.platforms[i].At(t);
            if (x1 <= p.x0 || x0 >= p.x1) continue;
            if (before - r_.halfHeight >= was.y1 - 0.05f && b.y - r_.halfHeight < p.y1) {
                b.y = p.y1 + r_.halfHeight;
                b.vy = std::max(0.f, b.vy);
            } else if (before + r_.halfHeight <= was.y0 + 0.05f && b.y + r_.halfHeight > p.y0) {
                b.y = p.y0 - r_.halfHeight;
                b.vy = std::min(0.f, b.vy);
            }
        }
    }
    // A cracking platform starts its while at the hero's first touch, from any side.
    void Touch(Body& b, float t) const {
        Rect box{b.x - r_.halfWidth - 0.02f, b.y - r_.halfHeight - 0.02f, b.x + r_.halfWidth + 0.02f, b.y + r_.halfHeight + 0.02f};
        for (int i = 0; i < x_.cracking; ++i)
            if (b.touched[i] < 0 && x_.platforms[i].At(t).Overlaps(box)) b.touched[i] = t;
    }
    // A mushroom throws up a hero who drops into it, as its trigger does.
    void Springs(Body& b) const {
        Rect box = Box(b);
        bool in = false;
        for (auto& s : x_.springs)
            if (s.area.Overlaps(box)) {
                in = true;
                if (!b.onSpring && !b.grounded) {
                    b.vx = 0;
                    b.vy = s.force;
                    b.jumpsLeft = 1;
                }
            }
        b.onSpring = in;
    }

    void NormalJump(Body& b) const {
        if (!b.canNormalJump) return;
        b.vy = r_.jumpForce;
        b.jumpTimer = 0;
        b.attempting = false;
        b.jumpsLeft -= 1;
    }
    void WallJump(Body& b, int dir) const {
        if (!b.canWallJump) return;
        b.vy = 0;
        b.wallSliding = false;
        b.jumpsLeft = r_.amountOfJump - 1;
        b.vx += r_.wallJumpForce * r_.wallJumpDirX * dir / r_.mass;
        b.vy += r_.wallJumpForce * r_.wallJumpDirY / r_.mass;
        b.attempting = false;
        b.canFlip = true;
        b.hasWallJumped = true;
        b.jumpTimer = 0;
        b.canMove = true;
        b.wallJumpTimer = r_.wallJumpTimerSet;
        b.lastWallJumpDir = -b.facing;
    }
    bool Blocked(float x0, float x1, float y0, float y1) const {
        for (int c = static_cast<int>(std::floor(x0)); c <= static_cast<int>(std::floor(x1)); ++c)
            for (int r = static_cast<int>(std::floor(g_.h - y1)); r <= static_cast<int>(std::floor(g_.h - y0)); ++r)
                if (g_.Solid(c, r)) return true;
        return false;
    }
    void MoveX(Body& b, float dx) const {
        const float e = 1e-4f;
        float y0 = b.y - r_.halfHeight + e, y1 = b.y + r_.halfHeight - e;
        if (dx > 0) {
            float edge = b.x + r_.halfWidth;
            for (int c = static_cast<int>(std::floor(edge + e)); c <= static_cast<int>(std::floor(edge + dx)); ++c)
                if (Blocked(c + 0.5f, c + 0.5f, y0, y1)) {
                    b.x = c - r_.halfWidth;
                    b.vx = 0;
                    return;
                }
        } else if (dx < 0) {
            float edge = b.x - r_.halfWidth;
            for (int c = static_cast<int>(std::floor(edge - e)); c >= static_cast<int>(std::floor(edge + dx)); --c)
                if (Blocked(c + 0.5f, c + 0.5f, y0, y1)) {
                    b.x = c + 1 + r_.halfWidth;
                    b.vx = 0;
                    return;
                }
        }
        b.x += dx;
    }
    void MoveY(Body& b, float dy) const {
        const float e = 1e-4f;
        float x0 = b.x - r_.halfWidth + e, x1 = b.x + r_.halfWidth - e;
        if (dy < 0) {
            float feet = b.y - r_.halfHeight;
            // Rows by world height: the cell whose top is at or below the feet.
            for (int k = static_cast<int>(std::ceil(feet - e)) - 1; k >= static_cast<int>(std::floor(feet + dy)); --k)
                if (Blocked(x0, x1, k + 0.5f, k + 0.5f)) {
                    b.y = k + 1 + r_.halfHeight;
                    b.vy = 0;
                    return;
                }
        } else if (dy > 0) {
            float head = b.y + r_.halfHeight;
            for (int k = static_cast<int>(std::floor(head + e)); k <= static_cast<int>(std::floor(head + dy)); ++k)
                if (Blocked(x0, x1, k + 0.5f, k + 0.5f)) {
                    b.y = k - r_.halfHeight;
                    b.vy = 0;
                    return;
                }
        }
        b.y += dy;
    }
};

// States closer than this count as one: half a metre, two metres per second, and
// whether the dash and the air jump are still to come.
uint64_t Key(const Body& b, float dashCoolDown, const Extras& x) {
    auto q = [](float v, float scale, int bits) {
        long k = std::lround(v * scale);
        return static_cast<uint64_t>(k) & ((1ull << bits) - 1);
    };
    uint64_t k = q(b.x, 2, 12);
    k = (k << 10) | q(b.y, 2, 10);
    k = (k << 7) | (b.grounded ? 0 : q(b.vy, 0.5f, 7));
    k = (k << 6) | q(b.vx, 0.5f, 6);
    k = (k << 3) | static_cast<uint64_t>(std::clamp(b.jumpsLeft, 0, 7));
    k = (k << 1) | (b.facing > 0);
    k = (k << 1) | b.dashing;
    // The dash's cool-down in half seconds; all ready states alike.
    k = (k << 4) | static_cast<uint64_t>(std::clamp(static_cast<int>(std::min(b.sinceDash, dashCoolDown) * 2), 0, 15));
    k = (k << 1) | (b.hasWallJumped && b.wallJumpTimer > 0);
    // Where the moving platforms are in their cycle, in fifths of a second.
    k = (k << 9) | (x.cycle > 0 && x.Timed(b.x, b.y) ? static_cast<uint64_t>(std::fmod(b.t, x.cycle) * 5) & 511 : 0);
    // Which cracking platforms have been touched, folded, and how long the one under
    // the hero has left, in quarters of its while.
    uint64_t touched = 0;
    for (int i = 0; i < x.cracking; ++i)
        if (b.touched[i] >= 0) touched |= 1ull << i;
    k = (k << 4) | (touched ? ((touched * 0x9E3779B97F4A7C15ull) >> 60) | 1 : 0);
    int left = 0;
    if (b.standOn >= 0 && b.standOn < x.cracking && b.touched[b.standOn] >= 0)
        left = 1 + std::clamp(static_cast<int>((b.t - b.touched[b.standOn]) / x.platforms[b.standOn].holds * 3), 0, 2);
    k = (k << 2) | static_cast<uint64_t>(left);
    return k;
}

struct SearchResult {
    bool reached = false;
    long states = 0;
    bool gaveUp = false;
    Body closest{};
    float closestDistance = std::numeric_limits<float>::max();
};

constexpr int kStepsPerMove = 5;
constexpr long kStateLimit = 1500000;

SearchResult Search(const HeroReach& reach, const Grid& grid, const Extras& extras, Vec2 start, const Rect& exit) {
    Model model(reach, grid, extras);
    SearchResult res;
    Body b0;
    b0.x = start.x;
    b0.y = start.y;
    // Let the hero settle on the ground as the game does in its first steps.
    for (int i = 0; i < 25; ++i) model.Step(b0, 0);
    float ex = (exit.x0 + exit.x1) / 2, ey = (exit.y0 + exit.y1) / 2;
    // Best first: the state nearest the exit is tried next, so a map with a route is
    // proved quickly; one without is searched to the end.
    struct Item {
        float priority;
        long order;
        Body b;
        bool operator<(const Item& o) const { return priority != o.priority ? priority > o.priority : order > o.order; }
    };
    std::unordered_set<uint64_t> seen;
    std::priority_queue<Item> open;
    long order = 0;
    auto push = [&](const Body& b) { open.push({std::hypot(b.x - ex, b.y - ey), order++, b}); };
    seen.insert(Key(b0, reach.dashCoolDown, extras));
    push(b0);
    while (!open.empty()) {
        Body cur = open.top().b;
        open.pop();
        ++res.states;
        if (res.states > kStateLimit) {
            res.gaveUp = true;
            return res;
        }
        if (cur.grounded) {
            float d = std::hypot(cur.x - ex, cur.y - ey);
            if (d < res.closestDistance) {
                res.closestDistance = d;
                res.closest = cur;
            }
        }
        for (int dir = -1; dir <= 1; ++dir)
            for (int act = 0; act < 3; ++act) {
                Body b = cur;
                if (act == 1) {
                    if (b.jumpsLeft <= 0 && !b.wall) continue;
                    model.Jump(b, dir);
                } else if (act == 2) {
                    if (!model.CanDash(b)) continue;
                    model.Dash(b);
                }
                bool alive = true;
                for (int s = 0; s < kStepsPerMove; ++s) {
                    model.Step(b, dir);
                    if (b.y + reach.halfHeight < 0 || b.y > grid.h + 10) {
                        alive = false;  // below the map nothing is there to land on; far above it, nothing to reach
                        break;
                    }
                    if (model.Box(b).Overlaps(exit)) {
                        res.reached = true;
                        return res;
                    }
                }
                if (!alive) continue;
                if (seen.insert(Key(b, reach.dashCoolDown, extras)).second) push(b);
            }
    }
    return res;
}

// The quickest route the search model finds: best first by time taken plus the time
// still needed at walking speed, that remainder weighed half as much again. The dash
// outruns the walk, so this is not a proof of the very shortest route, but routes it
// finds are close to it and it reads the rise in length from map to map. Unweighed, a
// long map whose way dips far below the exit and climbs back (down a shaft, up a
// chimney) has every state of the dip searched first and the search gives up before
// the exit; weighed, it keeps heading on and finds routes within a few per cent of the
// unweighed ones where both finish.
constexpr float kAheadWeight = 1.5f;
struct RouteResult {
    bool reached = false, gaveUp = false;
    long states = 0;
    float seconds = 0, metres = 0;
};

RouteResult QuickestRoute(const HeroReach& reach, const Grid& grid, const Extras& extras, Vec2 start, const Rect& exit,
                          long stateLimit) {
    Model model(reach, grid, extras);
    RouteResult res;
    Body b0;
    b0.x = start.x;
    b0.y = start.y;
    for (int i = 0; i < 25; ++i) model.Step(b0, 0);
    float ex = (exit.x0 + exit.x1) / 2, ey = (exit.y0 + exit.y1) / 2;
    const float moveTime = kStepsPerMove * reach.fixedDelta, speed = std::max(0.1f, reach.movementSpeed);
    struct Item {
        float priority;
        long order;
        int moves;
        float metres;
        Body b;
        bool operator<(const Item& o) const { return priority != o.priority ? priority > o.priority : order > o.order; }
    };
    std::unordered_set<uint64_t> seen;
    std::priority_queue<Item> open;
    long order = 0, states = 0;
    auto push = [&](const Body& b, int moves, float metres) {
        float h = kAheadWeight * std::hypot(b.x - ex, b.y - ey) / speed;
        open.push({moves * moveTime + h, order++, moves, metres, b});
    };
    seen.insert(Key(b0, reach.dashCoolDown, extras));
    push(b0, 0, 0);
    while (!open.empty()) {
        Item cur = open.top();
        open.pop();
        if (++states > stateLimit) {
            res.gaveUp = true;
            res.states = states - 1;
            return res;
        }
        for (int dir = -1; dir <= 1; ++dir)
            for (int act = 0; act < 3; ++act) {
                Body b = cur.b;
                if (act == 1) {
                    if (b.jumpsLeft <= 0 && !b.wall) continue;
                    model.Jump(b, dir);
                } else if (act == 2) {
                    if (!model.CanDash(b)) continue;
                    model.Dash(b);
                }
                bool alive = true;
                float metres = cur.metres;
                for (int s = 0; s < kStepsPerMove; ++s) {
                    float px = b.x, py = b.y;
                    model.Step(b, dir);
                    metres += std::hypot(b.x - px, b.y - py);
                    if (b.y + reach.halfHeight < 0 || b.y > grid.h + 10) {
                        alive = false;
                        break;
                    }
                    if (model.Box(b).Overlaps(exit)) {
                        res.reached = true;
                        res.seconds = cur.moves * moveTime + (s + 1) * reach.fixedDelta;
                        res.metres = metres;
                        return res;
                    }
                }
                if (!alive) continue;
                if (seen.insert(Key(b, reach.dashCoolDown, extras)).second) push(b, cur.moves + 1, metres);
            }
    }
    return res;
}

// Rectangles drawn in the map file, by object name (zones keep their drawn size there).
bool FindRect(const std::string& path, const std::string& name, Rect& out) {
    std::ifstream in(path);
    json m = json::parse(in, nullptr, false);
    if (m.is_discarded()) return false;
    float tw = m.value("tilewidth", 32.f), th = m.value("tileheight", 32.f);
    float H = m.value("height", 0);
    for (auto& layer : m.value("layers", json::array())) {
        if (layer.value("type", "") != "objectgroup") continue;
        for (auto& o : layer.value("objects", json::array())) {
            if (o.value("name", "") != name) continue;
            float x = o.value("x", 0.f) / tw, y = o.value("y", 0.f) / th;
            float w = o.value("width", 0.f) / tw, h = o.value("height", 0.f) / th;
            if (w <= 0 || h <= 0) {  // a point: a tile around it
                out = {x - 0.5f, H - y - 0.5f, x + 0.5f, H - y + 0.5f};
            } else {
                out = {x, H - y - h, x + w, H - y};
            }
            return true;
        }
    }
    return false;
}

Rect BoxOf(const GameObject& o, const BoxCollider2D& box) {
    Vec2 c = o.position().xy() + box.offset;
    return {c.x - box.size.x / 2, c.y - box.size.y / 2, c.x + box.size.x / 2, c.y + box.size.y / 2};
}

// The platforms and mushrooms of a map, as the search meets them.
Extras ReadExtras(Scene& scene, const std::string& label, MapReport& rep) {
    Extras x;
    std::vector<Platform> moving;
    std::vector<int> tenths;  // each moving platform's cycle, in tenths of a second
    for (auto& o : scene.objects()) {
        if (auto* c = o->GetComponent<CrackingPlatformBase>()) {
            auto* box = o->GetComponent<BoxCollider2D>();
            if (!box) continue;
            Platform p;
            p.rest = BoxOf(*o, *box);
            p.holds = c->SecondsItHolds();
            x.platforms.push_back(p);
        } else if (auto* m = o->GetComponent<MovingPlatforms>()) {
            auto* box = o->GetComponent<BoxCollider2D>();
            if (!box) continue;
            Platform p;
            p.rest = BoxOf(*o, *box);
            p.speed = m->speed;
            if (m->positionA && (m->travel.x != 0 || m->travel.y != 0)) p.travel = m->travel;
            else if (m->positionA && m->positionB) p.travel = m->positionB->position().xy() - m->positionA->position().xy();
            // It first goes to its first end (where it stands, as placed), then shuttles.
            if (m->positionA) {
                Vec2 off = m->positionA->position().xy() - o->position().xy();
                p.rest = {p.rest.x0 + off.x, p.rest.y0 + off.y, p.rest.x1 + off.x, p.rest.y1 + off.y};
            }
            moving.push_back(p);
            if (p.Moves()) {
                tenths.push_back(std::max(1, static_cast<int>(std::lround(2 * p.travel.Length() / p.speed * 10))));
                Rect a = p.rest, b = p.At(p.travel.Length() / p.speed);
                const float around = 8;
                x.timed.push_back({std::min(a.x0, b.x0) - around, std::min(a.y0, b.y0) - around, std::max(a.x1, b.x1) + around,
                                   std::max(a.y1, b.y1) + around});
            }
        } else if (auto* j = o->GetComponent<MushroomJump>()) {
            if (auto* box = o->GetComponent<BoxCollider2D>()) x.springs.push_back({BoxOf(*o, *box), j->jumpForce});
        }
    }
    x.cracking = static_cast<int>(x.platforms.size());
    if (x.cracking > kMaxCracking)
        rep.problems.push_back({label, 0, 0, "the route search follows at most " + std::to_string(kMaxCracking) +
                                                 " cracking platforms; the map has " + std::to_string(x.cracking)});
    x.platforms.insert(x.platforms.end(), moving.begin(), moving.end());
    // The platforms stand as at the start again after the least common multiple of their
    // cycles; the search keeps it within what its states can tell apart.
    long cycle = 0;
    for (int t : tenths) cycle = cycle == 0 ? t : std::lcm(cycle, static_cast<long>(t));
    if (cycle > 1000)
        rep.problems.push_back({label, 0, 0, "the moving platforms stand as at the start again only after " +
                                                 std::to_string(cycle / 10) +
                                                 " s; the route search needs their cycles to meet within 100 s"});
    x.cycle = static_cast<float>(cycle) / 10;
    return x;
}

// The ground as one grid of solid cells; empty when the map has no ground layer.
Grid GroundOf(Scene& scene) {
    Grid grid;
    for (auto& o : scene.objects())
        if (auto* t = o->GetComponent<TileMapRenderer>(); t && t->solid) {
            grid.w = t->width;
            grid.h = t->height;
            grid.solid.resize(t->tiles.size());
            for (size_t i = 0; i < t->tiles.size(); ++i) grid.solid[i] = t->tiles[i] != 0;
        }
    return grid;
}

// The exit zone's rectangle, from its collider or else as drawn in the file.
bool ExitOf(Scene& scene, const std::string& path, Rect& exit) {
    GameObject* exitObj = nullptr;
    for (auto& o : scene.objects())
        if (o->name == "ExitZone") exitObj = o.get();
    if (!exitObj) return false;
    if (auto* box = exitObj->GetComponent<BoxCollider2D>()) {
        Vec2 c = exitObj->position().xy();
        auto [w, h] = Pair(*box, "size", {1, 1});
        auto [ox, oy] = Pair(*box, "offset", {0, 0});
        exit = {c.x + ox - w / 2, c.y + oy - h / 2, c.x + ox + w / 2, c.y + oy + h / 2};
        return true;
    }
    return FindRect(path, "ExitZone", exit);
}

void CheckMap(Scene& scene, const std::string& path, const std::string& label, bool withSystems, MapReport& rep) {
    auto problem = [&](int c, int r, const std::string& what) { rep.problems.push_back({label, c, r, what}); };
    Grid grid = GroundOf(scene);
    if (grid.w == 0) {
        problem(0, 0, "the map has no ground layer");
        return;
    }
    // The objects play needs.
    auto* pc = scene.Instance<PlayerController>();
    if (!pc || pc->gameObject().name != "Player") problem(0, 0, "no hero (an object named \"Player\" with the hero's controller)");
    Rect exit{};
    bool haveExit = ExitOf(scene, path, exit);
    if (!haveExit) problem(0, 0, "no exit zone (an object named \"ExitZone\")");
    if (!scene.FindObjectOfType<SceneLoaderHost>()) problem(0, 0, "no loading screen (the LoadingScreen template)");
    // A way of the pause menu to a screen the map's layouts lack leaves the player
    // looking at nothing but the paused map.
    if (scene.FindObjectOfType<Pause>(true)) {
        const std::pair<const char*, const char*> ways[] = {
            {"ButtonOptions", "OptionsPanel"}, {"ButtonCredits", "CreditsPanel"}, {"OptionsLicenses", "LicensesPanel"}};
        for (auto [button, screen] : ways)
            if (scene.ui().Find(button) && !scene.ui().Find(screen))
                problem(0, 0, std::string("the pause menu's ") + button + " opens " + screen +
                                  ", which none of the map's layouts (its \"ui\" property) has");
        if (scene.ui().Find("OptionsPanel") && !scene.FindObjectOfType<Options>(true))
            problem(0, 0, "the pause menu's options screen has no Options object behind it: its switches would do nothing");
    }
    for (const char* t : {"CameraRig", "Controls", "MapSystems"}) {
        if (!withSystems || !TemplateLibrary::Get().Exists(t)) continue;
        bool found = false;
        for (auto& o : scene.objects()) found |= o->templateName == t;
        if (!found) problem(0, 0, std::string("no ") + t + " (placed once per map)");
    }
    // Placed things must not sit inside the ground.
    for (auto& o : scene.objects()) {
        if (o->parent() || !o->GetComponent<Collider2D>() || o->GetComponent<TileMapRenderer>()) continue;
        Vec2 p = o->position().xy();
        if (grid.SolidAt(p.x, p.y))
            problem(grid.Column(p.x), grid.Row(p.y), (o->templateName.empty() ? o->name : o->templateName) + " is inside the ground");
    }
    if (!pc || !haveExit || !rep.problems.empty()) return;

    HeroReach reach = ReadReach(*pc, scene);
    Vec2 start = pc->gameObject().position().xy();
    Extras extras = ReadExtras(scene, label, rep);
    if (!rep.problems.empty()) return;
    SearchResult res = Search(reach, grid, extras, start, exit);
    rep.statesSearched = res.states;
    rep.finishable = res.reached;
    int ec = grid.Column((exit.x0 + exit.x1) / 2), er = grid.Row(exit.y0 + 0.5f);
    if (res.gaveUp) {
        problem(ec, er, "the search for a route to the exit gave up after " + std::to_string(res.states) + " states");
    } else if (!res.reached) {
        const Body& c = res.closest;
        problem(grid.Column(c.x), grid.Row(c.y - reach.halfHeight + 0.01f),
                "the exit at column " + std::to_string(ec) + " row " + std::to_string(er) +
                    " cannot be reached; this is as near as the hero gets (" + std::to_string(res.states) + " states searched)");
    }
}

// A map of the play order leads on to a map the game has, unless it is the last one
// built so far: its end screen offers no next map then.
void CheckNextMap(Runtime& rt, int index, const std::string& label, MapReport& rep) {
    auto* end = rt.scene().FindObjectOfType<EndMap>();
    auto row = EndMapFor(index);
    if (!end || !row) return;
    int next = end->nextScenaLoadSet > 0 ? end->nextScenaLoadSet : row->nextScenaLoad;
    if (next == 0 || !rt.SceneFile(next).empty()) return;
    // The boss arenas stand ahead of the maps that lead to them: past the last map
    // built, only arenas may follow.
    bool last = true;
    for (int n = index + 1; n <= keys::kMapCount; ++n) last = last && (rt.SceneFile(n).empty() || keys::IsBossMap(n));
    std::string id = next >= 1 && next <= keys::kMapCount ? keys::MapId(next) : std::to_string(next);
    if (end->nextScenaLoadSet > 0)
        rep.problems.push_back({label, 0, 0, "the end screen leads on to map " + id + ", which is not in the scene table"});
    else if (!last)
        rep.problems.push_back({label, 0, 0, "the next map " + id + " is not in the scene table, and " + label +
                                                 " is not the last map there"});
}

}  // namespace

MapReport CheckScene(const std::string& path, const std::string& label, bool isMap, bool withSystems, int sceneIndex) {
    MapReport rep;
    MemoryStore store;
    // A returning player: no first-run redirect while the scene wakes.
    keys::Set(store, keys::FirstTime, 1);
    SilentAudio audio(DataDir() + "/sounds");
    Runtime rt(store, audio, 1);
    SetupGame(rt);
    try {
        rt.LoadSceneFileNow(path, sceneIndex);
    } catch (const DataError& e) {
        rep.problems.push_back({label, 0, 0, e.what()});
        return rep;
    }
    if (isMap) CheckMap(rt.scene(), path, label, withSystems, rep);
    if (isMap && sceneIndex >= 1) CheckNextMap(rt, sceneIndex, label, rep);
    return rep;
}

namespace {

template <class T>
bool Holds(GameObject& o) {
    return o.GetComponent<T>() || o.GetComponentInChildren<T>(true);
}

void Count(std::map<std::string, int>& m, const GameObject& o) { ++m[o.templateName.empty() ? o.name : o.templateName]; }

void Collect(Scene& scene, MapStats& st) {
    for (auto& ptr : scene.objects()) {
        GameObject& o = *ptr;
        if (o.parent() || o.templateName.empty()) continue;
        if (Holds<EnemyLife>(o)) Count(st.enemies, o);
        else if (Holds<Chest>(o)) ++st.chests;
        // A saw on a rail moves like a platform but is a trap: traps first.
        else if (Holds<FallingTrap>(o) || Holds<TouchHazard>(o) || Holds<AcidBallTrap>(o) || Holds<ExplosiveBarrel>(o) ||
                 Holds<RespawnTrap>(o) || Holds<Pendulum>(o) || Holds<AutoWoodTrap>(o))
            Count(st.traps, o);
        else if (Holds<CrackingPlatformBase>(o) || Holds<MovingPlatforms>(o) || Holds<MushroomJump>(o)) Count(st.platforms, o);
        else if (Holds<Breakable>(o) || Holds<Billboard>(o)) Count(st.breakables, o);
        else if (Holds<SecretPleace>(o)) ++st.secrets;
        else if (Holds<CheckPoint>(o)) ++st.checkpoints;
        else if (Holds<HealthPoint>(o)) ++st.hearts;
        else if (Holds<Quiver>(o)) ++st.quivers;
        else if (Holds<Popup>(o)) ++st.hints;
        else if (o.tag.rfind("Coin", 0) == 0) ++st.coins;
    }
}

std::string Kinds(const std::map<std::string, int>& m) {
    int total = 0;
    std::string kinds;
    for (auto& [k, n] : m) {
        total += n;
        kinds += (kinds.empty() ? ": " : ", ") + k + " " + std::to_string(n);
    }
    return std::to_string(total) + kinds;
}

}  // namespace

int MapStats::EnemyCount() const {
    int n = 0;
    for (auto& [k, c] : enemies) n += c;
    return n;
}

std::string MapStats::Text() const {
    std::ostringstream o;
    if (!problem.empty()) {
        o << map << ": cannot be read: " << problem << "\n";
        return o.str();
    }
    o << map << ": " << width << " x " << height << " tiles, route ";
    if (routeFound) {
        o.setf(std::ios::fixed);
        o.precision(1);
        o << routeSeconds << " s over " << routeMetres << " m";
    } else if (routeGaveUpAfter > 0) {
        // Not a verdict on the map: mapcheck's own search says whether it can be finished.
        o << "not found (the search gave up after " << routeGaveUpAfter << " states)";
    } else {
        o << "not found";
    }
    o << "\n  enemies " << Kinds(enemies) << "\n  traps " << Kinds(traps) << "\n  platforms " << Kinds(platforms)
      << "\n  breakables " << Kinds(breakables) << "\n  chests " << chests << ", secrets " << secrets << ", checkpoints "
      << checkpoints << ", hearts " << hearts << ", quivers " << quivers << ", coins " << coins << ", hint signs " << hints
      << "\n";
    return o.str();
}

MapStats StatsOfScene(const std::string& path, const std::string& label, long stateLimit) {
    MapStats st;
    st.map = label;
    MemoryStore store;
    keys::Set(store, keys::FirstTime, 1);
    SilentAudio audio(DataDir() + "/sounds");
    Runtime rt(store, audio, 1);
    SetupGame(rt);
    try {
        rt.LoadSceneFileNow(path, -1);
    } catch (const DataError& e) {
        st.problem = e.what();
        return st;
    }
    Scene& scene = rt.scene();
    Grid grid = GroundOf(scene);
    st.width = grid.w;
    st.height = grid.h;
    Collect(scene, st);
    Rect exit{};
    auto* pc = scene.Instance<PlayerController>();
    if (grid.w > 0 && pc && ExitOf(scene, path, exit)) {
        MapReport ignored;
        Extras extras = ReadExtras(scene, label, ignored);
        RouteResult r = QuickestRoute(ReadReach(*pc, scene), grid, extras, pc->gameObject().position().xy(), exit,
                                      stateLimit > 0 ? stateLimit : kStateLimit);
        st.routeFound = r.reached;
        if (r.gaveUp) st.routeGaveUpAfter = r.states;
        st.routeSeconds = r.seconds;
        st.routeMetres = r.metres;
    }
    return st;
}

// The scenes of the table, and in their place in the play order the map files built
// ahead of the table (data/scenes/1-9.tmj while 1-5 is still missing): such a map is
// held to the same rules before it is let into the game.
static std::vector<std::pair<int, std::string>> ScenesToCheck(MemoryStore& store, SilentAudio& audio) {
    std::vector<std::pair<int, std::string>> scenes;
    Runtime rt(store, audio, 1);
    // The menu, the maps, the first-run scene and the intro movie after them.
    for (int i = 0; i <= keys::kMapCount + 2; ++i) {
        std::string f = rt.SceneFile(i);
        if (f.empty() && i >= 1 && i <= keys::kMapCount) {
            std::string ahead = DataDir() + "/scenes/" + keys::MapId(i) + ".tmj";
            if (std::ifstream(ahead).good()) f = ahead;
        }
        if (!f.empty()) scenes.push_back({i, f});
    }
    return scenes;
}

std::vector<MapStats> StatsOfAllMaps() {
    MemoryStore store;
    SilentAudio audio(DataDir() + "/sounds");
    std::vector<MapStats> all;
    for (auto& [index, file] : ScenesToCheck(store, audio))
        if (index >= 1 && index <= keys::kMapCount) all.push_back(StatsOfScene(file, keys::MapId(index)));
    return all;
}

MapReport CheckAllScenes() {
    MapReport all;
    MemoryStore store;
    SilentAudio audio(DataDir() + "/sounds");
    for (auto& [index, file] : ScenesToCheck(store, audio)) {
        bool isMap = index >= 1 && index <= keys::kMapCount;
        std::string label = isMap ? keys::MapId(index) : "scene " + std::to_string(index);
        MapReport r = CheckScene(file, label, isMap, true, index);
        all.problems.insert(all.problems.end(), r.problems.begin(), r.problems.end());
        all.statesSearched += r.statesSearched;
        all.checked.push_back(file);
    }
    all.finishable = all.problems.empty();
    return all;
}

}  // namespace vb
