#include "platform/pathfinding.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "platform/loader.hpp"
#include "platform/scene.hpp"

namespace vb {

namespace {
constexpr float kSqrt2 = 1.41421356f;

// Octile distance in cells: the length of the shortest 8-neighbour walk on an open grid.
float Octile(int dc, int dr) {
    int a = std::abs(dc), b = std::abs(dr);
    int lo = std::min(a, b), hi = std::max(a, b);
    return static_cast<float>(hi - lo) + kSqrt2 * static_cast<float>(lo);
}

// The open list is a min-heap on f; ties go to the smaller h, the entry nearer the
// goal, so a search across open air runs straight at it.
bool Later(const auto& a, const auto& b) { return a.f > b.f || (a.f == b.f && a.h > b.h); }
}  // namespace

// --- grid ------------------------------------------------------------------------------

PathGrid::PathGrid(const std::vector<uint8_t>& solid, int width, int height, Vec2 topLeft, float cellSize)
    : w_(std::max(1, width)), h_(std::max(1, height)), size_(cellSize > 0 ? cellSize : 1.f), topLeft_(topLeft) {
    size_t n = static_cast<size_t>(w_) * static_cast<size_t>(h_);
    solid_.assign(n, 0);
    for (size_t i = 0; i < n && i < solid.size(); ++i) solid_[i] = solid[i] ? 1 : 0;
    clear_.assign(n, 0.f);
    // Ground counts over rectangles (a summed-area table), so that a cell far from any
    // ground is known to be so at once; only cells with ground near them measure it.
    const size_t W1 = static_cast<size_t>(w_) + 1;
    std::vector<int> sums(W1 * (static_cast<size_t>(h_) + 1), 0);
    for (int r = 0; r < h_; ++r)
        for (int c = 0; c < w_; ++c)
            sums[(r + 1) * W1 + c + 1] = solid_[Index(c, r)] + sums[r * W1 + c + 1] + sums[(r + 1) * W1 + c] - sums[r * W1 + c];
    auto groundWithin = [&](int c, int r, int k) {
        int c0 = std::max(0, c - k), r0 = std::max(0, r - k), c1 = std::min(w_, c + k + 1), r1 = std::min(h_, r + k + 1);
        return sums[r1 * W1 + c1] - sums[r0 * W1 + c1] - sums[r1 * W1 + c0] + sums[r0 * W1 + c0] > 0;
    };
    // Distance from a cell's centre to the box of a solid cell `d` cells away along an
    // axis is (|d| - 1/2) cells. Ring k holds the cells k steps away (in the larger of the
    // two directions); a ring further out than kMaxClearance has nothing to say, and
    // within that reach (for cells of a metre, as maps have) the first ring with ground
    // holds the nearest of it: its farthest corner is nearer than the next ring.
    int reach = static_cast<int>(std::ceil(kMaxClearance / size_ + 0.5f));
    auto toBox = [&](int dc, int dr) {
        float x = std::max(0.f, static_cast<float>(std::abs(dc)) - 0.5f);
        float y = std::max(0.f, static_cast<float>(std::abs(dr)) - 0.5f);
        return std::sqrt(x * x + y * y) * size_;
    };
    for (int r = 0; r < h_; ++r)
        for (int c = 0; c < w_; ++c) {
            if (solid_[Index(c, r)]) continue;
            float best = kMaxClearance;
            for (int k = 1; k <= reach; ++k) {
                if (!groundWithin(c, r, k)) continue;
                auto look = [&](int dc, int dr) {
                    int cc = c + dc, rr = r + dr;
                    if (cc >= 0 && rr >= 0 && cc < w_ && rr < h_ && solid_[Index(cc, rr)]) best = std::min(best, toBox(dc, dr));
                };
                for (int d = -k; d <= k; ++d) {
                    look(d, -k);
                    look(d, k);
                }
                for (int d = -k + 1; d <= k - 1; ++d) {
                    look(-k, d);
                    look(k, d);
                }
                break;
            }
            // The map's edge counts as ground: nothing flies out of the map.
            float edge = std::min({c + 0.5f, w_ - c - 0.5f, r + 0.5f, h_ - r - 0.5f}) * size_;
            clear_[Index(c, r)] = std::min(best, edge);
        }
}

void PathGrid::CellOf(Vec2 p, int& col, int& row) const {
    float fc = (p.x - topLeft_.x) / size_;
    float fr = (topLeft_.y - p.y) / size_;
    // Not-a-number and far-off points land on the grid's edge rather than outside it.
    col = std::isfinite(fc) ? static_cast<int>(std::floor(std::clamp(fc, 0.f, static_cast<float>(w_ - 1)))) : 0;
    row = std::isfinite(fr) ? static_cast<int>(std::floor(std::clamp(fr, 0.f, static_cast<float>(h_ - 1)))) : 0;
}

Vec2 PathGrid::CentreOf(int col, int row) const {
    return {topLeft_.x + (static_cast<float>(col) + 0.5f) * size_, topLeft_.y - (static_cast<float>(row) + 0.5f) * size_};
}

template <class F>
void PathGrid::ForEachMove(const Layer& layer, int cell, F&& f) const {
    int c = cell % w_, r = cell / w_;
    for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) {
            if (!dc && !dr) continue;
            int cc = c + dc, rr = r + dr;
            if (cc < 0 || rr < 0 || cc >= w_ || rr >= h_) continue;
            int ni = Index(cc, rr);
            if (!layer.open[ni]) continue;
            bool diagonal = dc && dr;
            if (diagonal && (!layer.open[Index(cc, r)] || !layer.open[Index(c, rr)])) continue;
            f(ni, diagonal);
        }
}

const PathGrid::Layer& PathGrid::LayerFor(float clearance) const {
    int key = static_cast<int>(std::lround(std::clamp(clearance, 0.f, kMaxClearance) * 1000.f));
    auto& slot = layers_[key];
    if (slot) return *slot;
    float need = static_cast<float>(key) / 1000.f;
    auto layer = std::make_unique<Layer>();
    size_t n = solid_.size();
    layer->open.assign(n, 0);
    for (size_t i = 0; i < n; ++i) layer->open[i] = !solid_[i] && clear_[i] >= need;
    // Regions by flood fill with the same moves as the search.
    layer->region.assign(n, -1);
    std::vector<int> stack;
    int next = 0;
    for (size_t s = 0; s < n; ++s) {
        if (!layer->open[s] || layer->region[s] >= 0) continue;
        layer->region[s] = next;
        stack.push_back(static_cast<int>(s));
        while (!stack.empty()) {
            int cell = stack.back();
            stack.pop_back();
            ForEachMove(*layer, cell, [&](int ni, bool) {
                if (layer->region[ni] >= 0) return;
                layer->region[ni] = next;
                stack.push_back(ni);
            });
        }
        ++next;
    }
    slot = std::move(layer);
    return *slot;
}

bool PathGrid::Nearest(const Layer& layer, int& col, int& row, int reach) const {
    if (layer.open[Index(col, row)]) return true;
    // Ring by ring; within a ring the nearest centre wins, ties in scan order.
    for (int k = 1; k <= reach; ++k) {
        int bestC = -1, bestR = -1, bestD = std::numeric_limits<int>::max();
        for (int dr = -k; dr <= k; ++dr)
            for (int dc = -k; dc <= k; ++dc) {
                if (std::max(std::abs(dc), std::abs(dr)) != k) continue;
                int cc = col + dc, rr = row + dr;
                if (cc < 0 || rr < 0 || cc >= w_ || rr >= h_ || !layer.open[Index(cc, rr)]) continue;
                int d = dc * dc + dr * dr;
                if (d < bestD) bestD = d, bestC = cc, bestR = rr;
            }
        if (bestC >= 0) {
            col = bestC;
            row = bestR;
            return true;
        }
    }
    return false;
}

namespace {
// Distance from the segment a-b to the box [lo, hi] (zero when they meet).
float SegmentToBox(Vec2 a, Vec2 b, Vec2 lo, Vec2 hi) {
    auto pointToBox = [&](Vec2 p) {
        float dx = std::max({0.f, lo.x - p.x, p.x - hi.x});
        float dy = std::max({0.f, lo.y - p.y, p.y - hi.y});
        return std::sqrt(dx * dx + dy * dy);
    };
    auto pointToSegment = [&](Vec2 p) {
        Vec2 d = b - a;
        float len2 = d.x * d.x + d.y * d.y;
        float t = len2 > 0 ? std::clamp(((p.x - a.x) * d.x + (p.y - a.y) * d.y) / len2, 0.f, 1.f) : 0.f;
        return (a + d * t - p).Length();
    };
    // The segment crosses the box when it crosses one of its diagonals' slab tests.
    float t0 = 0, t1 = 1;
    Vec2 d = b - a;
    bool crosses = true;
    for (int axis = 0; axis < 2 && crosses; ++axis) {
        float o = axis ? a.y : a.x, v = axis ? d.y : d.x, l = axis ? lo.y : lo.x, h = axis ? hi.y : hi.x;
        if (std::fabs(v) < 1e-9f) {
            if (o < l || o > h) crosses = false;
        } else {
            float u0 = (l - o) / v, u1 = (h - o) / v;
            if (u0 > u1) std::swap(u0, u1);
            t0 = std::max(t0, u0);
            t1 = std::min(t1, u1);
            if (t0 > t1) crosses = false;
        }
    }
    if (crosses) return 0.f;
    return std::min({pointToBox(a), pointToBox(b), pointToSegment(lo), pointToSegment(hi), pointToSegment({lo.x, hi.y}),
                     pointToSegment({hi.x, lo.y})});
}
}  // namespace

// The straight segment between two cell centres keeps the clearance from every solid
// tile, as the steps between neighbouring open cells do by construction. It walks the
// cells the segment passes through (touching a corner passes through both cells beside
// it) and measures the ground only around cells that have ground near them.
bool PathGrid::LineOpen(const Layer& layer, float clearance, int c0, int r0, int c1, int r1) const {
    // In cell units, rows counted downwards: cell (c, r) is the box [c, c+1] x [r, r+1].
    Vec2 a{c0 + 0.5f, r0 + 0.5f}, b{c1 + 0.5f, r1 + 0.5f};
    float need = clearance / size_;
    int reach = static_cast<int>(std::ceil(need)) + 1;
    float roomy = clearance + 0.7072f * size_;  // a cell this clear has no ground near any of its points
    auto near = [&](int c, int r) {
        int i = Index(c, r);
        if (!layer.open[i]) return true;
        if (clear_[i] >= roomy) return false;
        for (int rr = std::max(0, r - reach); rr <= std::min(h_ - 1, r + reach); ++rr)
            for (int cc = std::max(0, c - reach); cc <= std::min(w_ - 1, c + reach); ++cc)
                if (solid_[Index(cc, rr)] &&
                    SegmentToBox(a, b, {static_cast<float>(cc), static_cast<float>(rr)}, {cc + 1.f, rr + 1.f}) < need)
                    return true;
        return false;
    };
    int dc = std::abs(c1 - c0), dr = std::abs(r1 - r0);
    int sc = c1 > c0 ? 1 : -1, sr = r1 > r0 ? 1 : -1;
    int c = c0, r = r0;
    // Which grid line the segment crosses next: err compares the two crossings.
    int err = dc - dr;
    dc *= 2;
    dr *= 2;
    for (int i = 0, n = (dc + dr) / 2; i < n; ++i) {
        if (near(c, r)) return false;
        if (err > 0) {
            c += sc;
            err -= dr;
        } else if (err < 0) {
            r += sr;
            err += dc;
        } else {
            if (near(c + sc, r) || near(c, r + sr)) return false;
            c += sc;
            r += sr;
            err += dc - dr;
            ++i;
        }
    }
    return !near(c1, r1);
}

Path PathGrid::Find(Vec2 from, Vec2 to, float clearance, int maxExpansions) const {
    Path out;
    lastExpansions_ = 0;
    if (!std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(to.x) || !std::isfinite(to.y)) return out;
    const Layer& layer = LayerFor(clearance);
    int sc, sr, gc, gr;
    CellOf(from, sc, sr);
    CellOf(to, gc, gr);
    bool goalMoved = !layer.open[Index(gc, gr)];
    if (!Nearest(layer, sc, sr, 2) || !Nearest(layer, gc, gr, 2)) return out;
    int start = Index(sc, sr), goal = Index(gc, gr);
    if (layer.region[start] != layer.region[goal]) return out;

    size_t n = solid_.size();
    if (stamp_.size() != n) {
        stamp_.assign(n, 0);
        g_.assign(n, 0.f);
        parent_.assign(n, -1);
        closed_.assign(n, 0);
        search_ = 0;
    }
    if (++search_ == 0) {  // the stamps wrapped: start them over
        std::fill(stamp_.begin(), stamp_.end(), 0u);
        search_ = 1;
    }
    int limit = maxExpansions > 0 ? maxExpansions : static_cast<int>(n);
    auto touch = [&](int cell) {
        if (stamp_[cell] != search_) {
            stamp_[cell] = search_;
            g_[cell] = std::numeric_limits<float>::infinity();
            parent_[cell] = -1;
            closed_[cell] = 0;
        }
    };
    heap_.clear();
    touch(start);
    g_[start] = 0;
    float h0 = Octile(gc - sc, gr - sr);
    heap_.push_back({h0, h0, start});
    bool found = false;
    while (!heap_.empty()) {
        std::pop_heap(heap_.begin(), heap_.end(), [](const HeapEntry& a, const HeapEntry& b) { return Later(a, b); });
        HeapEntry e = heap_.back();
        heap_.pop_back();
        int cell = e.cell;
        if (closed_[cell]) continue;
        closed_[cell] = 1;
        if (cell == goal) {
            found = true;
            break;
        }
        if (++lastExpansions_ > limit) break;
        ForEachMove(layer, cell, [&](int ni, bool diagonal) {
            touch(ni);
            if (closed_[ni]) return;
            float g = g_[cell] + (diagonal ? kSqrt2 : 1.f);
            if (g >= g_[ni]) return;
            g_[ni] = g;
            parent_[ni] = cell;
            float h = Octile(gc - ni % w_, gr - ni / w_);
            heap_.push_back({g + h, h, ni});
            std::push_heap(heap_.begin(), heap_.end(), [](const HeapEntry& a, const HeapEntry& b) { return Later(a, b); });
        });
    }
    if (!found) return out;

    std::vector<int> cells;
    for (int cell = goal; cell >= 0; cell = parent_[cell]) cells.push_back(cell);
    std::reverse(cells.begin(), cells.end());
    // The cells where the path turns: between two of them it runs straight through open
    // cells, which is a safe flight as it stands.
    std::vector<int> turns{cells.front()};
    for (size_t i = 1; i + 1 < cells.size(); ++i) {
        int a = cells[i - 1], b = cells[i], c = cells[i + 1];
        if (b - a != c - b) turns.push_back(b);
    }
    if (cells.size() > 1) turns.push_back(cells.back());
    // Pull the string over the turns: from each kept one, straight to the furthest in sight.
    std::vector<int> kept{turns.front()};
    size_t anchor = 0;
    for (size_t k = 2; k < turns.size(); ++k) {
        int a = turns[anchor], b = turns[k];
        if (!LineOpen(layer, clearance, a % w_, a / w_, b % w_, b / w_)) {
            anchor = k - 1;
            kept.push_back(turns[anchor]);
        }
    }
    if (turns.size() > 1) kept.push_back(turns.back());

    out.error = false;
    out.vectorPath.push_back(Vec3{from, 0});
    for (size_t i = 1; i + 1 < kept.size(); ++i) out.vectorPath.push_back(Vec3{CentreOf(kept[i] % w_, kept[i] / w_), 0});
    out.vectorPath.push_back(Vec3{goalMoved ? CentreOf(gc, gr) : to, 0});
    return out;
}

// --- service -----------------------------------------------------------------------------

void PathService::BuildGrid(const std::vector<uint8_t>& solid, int width, int height, Vec2 topLeft, float cellSize) {
    grid_ = std::make_unique<PathGrid>(solid, width, height, topLeft, cellSize);
}

PathRequestId PathService::Request(Vec2 from, Vec2 to, float clearance, WeakLife owner, Callback callback) {
    PathRequestId id(next_++);
    queue_.push_back({id, from, to, clearance, std::move(owner), std::move(callback)});
    return id;
}

void PathService::Cancel(PathRequestId id) {
    for (auto& p : queue_)
        if (p.id == id) p.callback = nullptr;
}

void PathService::Process() {
    // Only what was waiting when the pass began: an answer that asks again waits.
    size_t budget = std::min(queue_.size(), static_cast<size_t>(std::max(0, maxPerFrame)));
    for (size_t i = 0; i < budget; ++i) {
        Pending p = std::move(queue_.front());
        queue_.pop_front();
        if (!p.callback || p.owner.expired()) {
            ++dropped;
            continue;
        }
        Path path;
        auto t0 = std::chrono::steady_clock::now();
        if (grid_) path = grid_->Find(p.from, p.to, p.clearance, maxExpansions);
        searchSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++answered;
        if (path.error) ++failed;
        p.callback(path);
    }
}

// --- agent -------------------------------------------------------------------------------

void Seeker::Inspect(Inspector& in) { in.Field("clearance", clearance, 0.f, PathGrid::kMaxClearance); }

void Seeker::OnDestroy() { CancelCurrentPathRequest(); }

void Seeker::StartPath(Vec3 start, Vec3 end, std::function<void(const Path&)> callback) {
    CancelCurrentPathRequest();
    ++requests;
    auto& service = gameObject().scene().paths();
    pending_ = service.Request(start.xy(), end.xy(), clearance, Life(), [this, cb = std::move(callback)](const Path& p) {
        pending_ = {};
        // An object being removed, or switched off, is out of play: its answer is dropped.
        if (gameObject().pendingDestroy() || !gameObject().activeInHierarchy()) return;
        ++answers;
        if (cb) cb(p);
    });
}

void Seeker::CancelCurrentPathRequest() {
    if (!pending_) return;
    gameObject().scene().paths().Cancel(pending_);
    pending_ = {};
}

}  // namespace vb
