#pragma once
// Grid path finding for flying agents (bats): A* over the map's tile grid.
//
// The grid is built once per map load from the merged solid ground (every solid tile
// layer), one cell per tile. Each cell keeps its distance to the nearest solid tile,
// so an agent of any size asks for paths with its own clearance: a cell is open to an
// agent when it is not solid and its centre lies at least `clearance` metres from every
// solid tile. Moves go to the eight neighbours; a diagonal needs both cells beside it
// open, so a path never squeezes between two tiles that touch at a corner.
//
// Requests are queued and answered on the main loop, once per frame after the
// behaviours' Update (see runtime.hpp), at most `maxPerFrame` of them a frame; the rest
// wait for the next frame in the order they came. An answer never arrives inside a
// physics step or a contact callback. A request whose owner is gone by then, or that
// its agent replaced or cancelled, is dropped without a call.
//
// A goal that no open cell connects to the start answers at once with the error flag
// ("no path"): the cells are labelled by connected region for each clearance in use, so
// an unreachable goal never starts a search. A search also gives up after
// `maxExpansions` cells. A start or goal inside a blocked cell (a body pressed against
// a wall, a hero standing in a narrow gap) moves to the nearest open cell within two
// cells; when there is none the answer is "no path".
//
// The waypoints run from the start point through the cells of the shortest path,
// pulled straight wherever the straight line between two of them stays in open cells,
// to the goal point (or to the open cell the goal was moved to).
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/math.hpp"
#include "platform/object.hpp"

namespace vb {

struct Path {
    bool error = true;
    std::vector<Vec3> vectorPath;  // waypoints, z = 0
};

class PathGrid {
public:
    // `solid` is row-major with row 0 at the top, as the tile layers are; cell (col,row)
    // spans x [topLeft.x + col*size, +size] and y [topLeft.y - (row+1)*size, -row*size].
    PathGrid(const std::vector<uint8_t>& solid, int width, int height, Vec2 topLeft, float cellSize);

    int width() const { return w_; }
    int height() const { return h_; }
    float cellSize() const { return size_; }
    Vec2 topLeft() const { return topLeft_; }
    // The world rectangle the grid covers.
    Vec2 min() const { return {topLeft_.x, topLeft_.y - static_cast<float>(h_) * size_}; }
    Vec2 max() const { return {topLeft_.x + static_cast<float>(w_) * size_, topLeft_.y}; }

    bool Solid(int col, int row) const { return solid_[Index(col, row)] != 0; }
    // Metres from the cell's centre to the nearest solid tile (or the map's edge),
    // capped at kMaxClearance.
    float Clearance(int col, int row) const { return clear_[Index(col, row)]; }
    static constexpr float kMaxClearance = 2.f;

    // The cell holding a world point, clamped to the grid.
    void CellOf(Vec2 p, int& col, int& row) const;
    Vec2 CentreOf(int col, int row) const;

    // A synchronous search (the service's work; also for tools and tests).
    Path Find(Vec2 from, Vec2 to, float clearance, int maxExpansions = 0) const;
    // Cells the last Find expanded.
    int lastExpansions() const { return lastExpansions_; }

private:
    int w_, h_;
    float size_;
    Vec2 topLeft_;
    std::vector<uint8_t> solid_;
    std::vector<float> clear_;
    int Index(int col, int row) const { return row * w_ + col; }

    // For each clearance asked for: which cells are open, and the connected region of
    // each open cell (-1 for blocked).
    struct Layer {
        std::vector<uint8_t> open;
        std::vector<int> region;
    };
    mutable std::map<int, std::unique_ptr<Layer>> layers_;  // key: clearance in millimetres
    const Layer& LayerFor(float clearance) const;
    // Calls f(neighbour, diagonal) for each move from `cell` to an open neighbour; a
    // diagonal needs both cells beside it open.
    template <class F>
    void ForEachMove(const Layer& layer, int cell, F&& f) const;
    bool Nearest(const Layer& layer, int& col, int& row, int reach) const;
    bool LineOpen(const Layer& layer, float clearance, int c0, int r0, int c1, int r1) const;

    // Search scratch, reused: a cell's values count only when its stamp is this search's.
    mutable std::vector<uint32_t> stamp_;
    mutable std::vector<float> g_;
    mutable std::vector<int> parent_;
    mutable std::vector<uint8_t> closed_;
    mutable uint32_t search_ = 0;
    struct HeapEntry {
        float f, h;
        int cell;
    };
    mutable std::vector<HeapEntry> heap_;
    mutable int lastExpansions_ = 0;
};

class PathRequestId {
public:
    PathRequestId() = default;
    explicit PathRequestId(uint64_t v) : v_(v) {}
    uint64_t value() const { return v_; }
    explicit operator bool() const { return v_ != 0; }
    bool operator==(const PathRequestId&) const = default;

private:
    uint64_t v_ = 0;
};

// One per scene. Without a grid (a scene that is no map) every request answers "no path".
class PathService {
public:
    using Callback = std::function<void(const Path&)>;

    void BuildGrid(const std::vector<uint8_t>& solid, int width, int height, Vec2 topLeft, float cellSize);
    const PathGrid* grid() const { return grid_.get(); }

    // Queues a request; `callback` runs on a later frame's answer pass unless the
    // owner's life has ended or the request was cancelled by then.
    PathRequestId Request(Vec2 from, Vec2 to, float clearance, WeakLife owner, Callback callback);
    void Cancel(PathRequestId id);
    // Answers waiting requests, at most maxPerFrame; requests made by the callbacks
    // wait for the next pass.
    void Process();
    size_t waiting() const { return queue_.size(); }

    int maxPerFrame = 16;
    int maxExpansions = 0;  // 0: as many cells as the grid has

    // Counters for benchmarks and reports: requests answered (those with no path among
    // them) and dropped, and the wall-clock seconds the searches took (it never steers
    // the game).
    long answered = 0, failed = 0, dropped = 0;
    double searchSeconds = 0;

private:
    std::unique_ptr<PathGrid> grid_;
    struct Pending {
        PathRequestId id;
        Vec2 from, to;
        float clearance;
        WeakLife owner;
        Callback callback;
    };
    std::deque<Pending> queue_;
    uint64_t next_ = 1;
};

// The path-finding agent of one object: its clearance and its one request in flight.
// A new request replaces the one still waiting, and nothing is answered once the
// agent's object is gone or being removed.
class Seeker : public Behaviour {
public:
    VB_COMPONENT(Seeker)
    void Inspect(Inspector&) override;
    void OnDestroy() override;

    void StartPath(Vec3 start, Vec3 end, std::function<void(const Path&)> callback);
    void CancelCurrentPathRequest();
    // No request of this agent is waiting.
    bool IsDone() const { return !pending_; }

    float clearance = 0.3f;  // metres from the path to any ground (tuning value)
    int requests = 0;        // requests made
    int answers = 0;         // answers delivered

private:
    PathRequestId pending_;
};

}  // namespace vb
