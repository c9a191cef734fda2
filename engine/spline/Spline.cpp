/*
 * Fits one cubic per pair of neighbouring knots and answers position, tangent and nearest-point
 * queries by arc distance. SetKnots filters the knots into points_, BuildSegments derives the
 * cubics from them, and the length table is only marked due. Distance queries pass through Locate,
 * which clamps or wraps the distance, finds its table interval and refines the curve parameter
 * there. The first query after SetKnots fills the mutable table, so even a const call can write
 * shared state.
 */
#include "engine/spline/Spline.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace dt {
namespace {
constexpr float kMergeEpsilon = 1e-5f;

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Five-point Gauss-Legendre nodes and weights on [-1, 1]; exact enough for the speed of a cubic
// over one sixteenth of a segment.
constexpr float kGaussX[5] = {0.0f, -0.5384693101f, 0.5384693101f, -0.9061798459f, 0.9061798459f};
constexpr float kGaussW[5] = {0.5688888889f, 0.4786286705f, 0.4786286705f, 0.2369268851f, 0.2369268851f};
}  // namespace

void Spline::SetKnots(std::vector<Vector3> knotList, bool isClosed) {
  knots = std::move(knotList);
  closed = isClosed;
  ++revision_;

  points_.clear();
  knotToPoint_.assign(knots.size(), 0);
  int dropped = 0;
  for (size_t i = 0; i < knots.size(); ++i) {
    const Vector3& k = knots[i];
    if (!Finite(k)) {
      ++dropped;
      // A dropped knot still needs a valid index: it shares the last kept point, or 0 when none
      // has been kept yet.
      knotToPoint_[i] = points_.empty() ? 0 : int(points_.size()) - 1;
      continue;
    }
    // The gap is measured from the last kept point, not the previous knot. Steps of 0.6e-5 along a
    // line therefore merge the second knot but keep the third, which is 1.2e-5 away.
    if (points_.empty() || glm::length(k - points_.back()) > kMergeEpsilon) points_.push_back(k);
    knotToPoint_[i] = int(points_.size()) - 1;
  }
  if (dropped > 0) Debug::LogError(Format("Spline: dropped {0} knot(s) that are not finite numbers", dropped));
  // The closing segment already returns to the first point, so a repeated one would add a segment
  // of almost no length. Knots A, B, C, A map to 0, 1, 2, 3; after the pop the 3 becomes 0.
  if (closed && points_.size() > 1 && glm::length(points_.back() - points_.front()) <= kMergeEpsilon) {
    points_.pop_back();
    for (int& p : knotToPoint_)
      if (p == int(points_.size())) p = 0;
  }
  BuildSegments();
  tableDue_ = true;
}

void Spline::BuildSegments() {
  segments_.clear();
  const int n = int(points_.size());
  if (n < 2) return;
  const int count = closed ? n : n - 1;
  auto at = [&](int i) -> Vector3 {
    // The double modulo handles negative indices: with n = 4, i = -1 gives 3.
    if (closed) return points_[size_t(((i % n) + n) % n)];
    // Open ends continue straight along their first and last chords.
    if (i < 0) return 2.0f * points_[0] - points_[1];
    if (i >= n) return 2.0f * points_[size_t(n - 1)] - points_[size_t(n - 2)];
    return points_[size_t(i)];
  };
  segments_.reserve(size_t(count));
  for (int i = 0; i < count; ++i) {
    Vector3 p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
    // Centripetal knot intervals: square roots of the chord lengths.
    float d0 = std::sqrt(glm::length(p1 - p0));
    float d1 = std::sqrt(glm::length(p2 - p1));
    float d2 = std::sqrt(glm::length(p3 - p2));
    // d1 is repaired first because the other two fall back on it; all three are divisors below.
    if (d1 < 1e-6f) d1 = 1;
    if (d0 < 1e-6f) d0 = d1;
    if (d2 < 1e-6f) d2 = d1;
    Vector3 m1 = (p1 - p0) / d0 - (p2 - p0) / (d0 + d1) + (p2 - p1) / d1;
    Vector3 m2 = (p2 - p1) / d1 - (p3 - p1) / (d1 + d2) + (p3 - p2) / d2;
    // The tangents are per unit of knot interval; multiplying by d1 makes them per unit of u. For
    // knots 4 apart on a line every d is 2, so m1 is 2 - 2 + 2 = 2 and becomes 4, the chord
    // length.
    m1 *= d1;
    m2 *= d1;
    Segment s;
    // Hermite form: u = 0 gives p1 with slope m1, and u = 1 gives p2 with slope m2. Neighbouring
    // segments thus meet at their shared knot.
    s.a = 2.0f * p1 - 2.0f * p2 + m1 + m2;
    s.b = -3.0f * p1 + 3.0f * p2 - 2.0f * m1 - m2;
    s.c = m1;
    s.d = p1;
    segments_.push_back(s);
  }
}

float Spline::LengthBetween(const Segment& s, float u0, float u1) const {
  float half = 0.5f * (u1 - u0), mid = 0.5f * (u0 + u1);
  float sum = 0;
  for (int i = 0; i < 5; ++i) sum += kGaussW[i] * glm::length(s.Derivative(mid + half * kGaussX[i]));
  return sum * half;
}

void Spline::BuildTable() const {
  tableDue_ = false;
  cumulative_.clear();
  samples_.clear();
  length_ = 0;
  if (segments_.empty()) return;
  cumulative_.reserve(segments_.size() * kSamples + 1);
  samples_.reserve(segments_.size() * kSamples + 1);
  // Summed in double so that many small additions do not pile up float rounding.
  double total = 0;
  for (const Segment& s : segments_) {
    for (int j = 0; j < kSamples; ++j) {
      float u0 = float(j) / kSamples, u1 = float(j + 1) / kSamples;
      cumulative_.push_back(float(total));
      samples_.push_back(s.Position(u0));
      total += LengthBetween(s, u0, u1);
    }
  }
  // The closing entry gives the last interval an upper end. Three segments make 49 entries, and
  // segment i starts at entry 16 * i.
  cumulative_.push_back(float(total));
  samples_.push_back(segments_.back().Position(1));
  length_ = float(total);
}

float Spline::ClampDistance(float d) const {
  EnsureTable();
  if (!std::isfinite(d) || length_ <= 0) return 0;
  if (!closed) return math::Clamp(d, 0.0f, length_);
  // fmod keeps the sign of d: on a length of 10, -3 becomes 7. The last check catches a tiny
  // negative remainder that rounds up to the full length.
  float w = std::fmod(d, length_);
  if (w < 0) w += length_;
  return w >= length_ ? 0 : w;
}

// Needs at least one segment, which callers check first; with an empty table the index arithmetic
// below would underflow.
void Spline::Locate(float d, int& segment, float& u) const {
  d = ClampDistance(d);
  // Table interval [k, k+1] holding d.
  size_t k = size_t(std::upper_bound(cumulative_.begin(), cumulative_.end(), d) - cumulative_.begin());
  k = k == 0 ? 0 : k - 1;
  const size_t last = cumulative_.size() - 2;
  // At d equal to the full length the search runs off the end, so the last interval is used.
  if (k > last) k = last;
  // Entry 37 is row 5 of segment 2, so u0 = 5 / 16 = 0.3125.
  segment = int(k / kSamples);
  const Segment& s = segments_[size_t(segment)];
  float u0 = float(k % kSamples) / kSamples, u1 = u0 + 1.0f / kSamples;
  float span = cumulative_[k + 1] - cumulative_[k];
  float f = span > 0 ? (d - cumulative_[k]) / span : 0;
  u = u0 + f / kSamples;
  // Two Newton steps on the arc length inside the interval: the linear guess is already close.
  for (int it = 0; it < 2 && span > 0; ++it) {
    float speed = glm::length(s.Derivative(u));
    if (speed < 1e-6f) break;
    // The length error divided by speed is the correction in u. Clamping keeps the result inside
    // the interval that the table picked.
    float err = cumulative_[k] + LengthBetween(s, u0, u) - d;
    u = math::Clamp(u - err / speed, u0, u1);
  }
}

Vector3 Spline::PositionAtDistance(float d) const {
  if (segments_.empty()) return points_.empty() ? Vector3(0) : points_.front();
  int seg;
  float u;
  Locate(d, seg, u);
  return segments_[size_t(seg)].Position(u);
}

Vector3 Spline::TangentAtDistance(float d) const {
  if (segments_.empty()) return Vector3(0, 0, 1);
  int seg;
  float u;
  Locate(d, seg, u);
  return TangentAt(seg, u);
}

void Spline::PoseAtDistance(float d, Vector3& position, Vector3& tangent) const {
  if (segments_.empty()) {
    position = PositionAtDistance(d);
    tangent = TangentAtDistance(d);
    return;
  }
  int seg;
  float u;
  Locate(d, seg, u);
  position = segments_[size_t(seg)].Position(u);
  tangent = TangentAt(seg, u);
}

Vector3 Spline::TangentAt(int segment, float u) const {
  const Segment& s = segments_[size_t(segment)];
  Vector3 t = s.Derivative(u);
  float len = glm::length(t);
  if (len > 1e-6f) return t / len;
  // A standing point of the cubic (only on degenerate input): use the segment's chord.
  Vector3 chord = s.Position(1) - s.Position(0);
  len = glm::length(chord);
  return len > 1e-6f ? chord / len : Vector3(0, 0, 1);
}

float Spline::NearestDistance(const Vector3& p, float* distanceToCurve) const {
  if (segments_.empty()) {
    Vector3 only = points_.empty() ? Vector3(0) : points_.front();
    if (distanceToCurve) *distanceToCurve = glm::length(p - only);
    return 0;
  }
  EnsureTable();
  // Closest point on the table's polyline, then a golden-section search on the curve around it.
  float bestSq = INFINITY, bestS = 0;
  size_t bestK = 0;
  for (size_t k = 0; k + 1 < samples_.size(); ++k) {
    Vector3 a = samples_[k], ab = samples_[k + 1] - a;
    float len2 = glm::dot(ab, ab);
    float t = len2 > 0 ? math::Clamp01(glm::dot(p - a, ab) / len2) : 0;
    Vector3 q = a + ab * t;
    float dsq = glm::dot(p - q, p - q);
    if (dsq < bestSq) {
      bestSq = dsq;
      bestK = k;
      bestS = cumulative_[k] + t * (cumulative_[k + 1] - cumulative_[k]);
    }
  }
  // The window takes one interval on each side of the best one: bestK = 5 searches from entry 4 to
  // entry 7.
  size_t lo = bestK == 0 ? 0 : bestK - 1;
  size_t hi = std::min(bestK + 2, cumulative_.size() - 1);
  float a = cumulative_[lo], b = cumulative_[hi];
  if (closed) {  // the window may straddle the seam; distances wrap
    // A negative start is fine here, as cost reaches the curve through ClampDistance, which wraps
    // it.
    if (bestK == 0) a = -(cumulative_[1] - cumulative_[0]);
    if (bestK + 2 >= cumulative_.size()) b = length_ + (cumulative_[1] - cumulative_[0]);
  }
  auto cost = [&](float s) {
    Vector3 q = PositionAtDistance(s);
    return glm::dot(p - q, p - q);
  };
  // With this ratio one probe of each step lands on a probe of the next, so only one new cost is
  // needed. On 0..1 the probes are 0.382 and 0.618; keeping 0..0.618 puts the new x2 at 0.382
  // again.
  const float g = 0.6180339887f;
  float x1 = b - g * (b - a), x2 = a + g * (b - a);
  float f1 = cost(x1), f2 = cost(x2);
  for (int it = 0; it < 40 && b - a > 1e-5f; ++it) {
    if (f1 < f2) {
      b = x2;
      x2 = x1;
      f2 = f1;
      x1 = b - g * (b - a);
      f1 = cost(x1);
    } else {
      a = x1;
      x1 = x2;
      f1 = f2;
      x2 = a + g * (b - a);
      f2 = cost(x2);
    }
  }
  float s = 0.5f * (a + b);
  float sq = cost(s);
  if (float guessSq = cost(bestS); guessSq < sq) {  // never worse than the polyline's guess
    s = bestS;
    sq = guessSq;
  }
  if (distanceToCurve) *distanceToCurve = std::sqrt(sq);
  // Brings a result from beyond the seam back into range: -0.5 on a closed length of 20 returns
  // 19.5.
  return ClampDistance(s);
}

float Spline::KnotDistance(int i) const {
  if (i < 0 || size_t(i) >= knotToPoint_.size() || segments_.empty()) return 0;
  int point = knotToPoint_[size_t(i)];
  EnsureTable();
  // Point p begins segment p; the last point of an open route hits the closing entry instead.
  return cumulative_[size_t(point) * kSamples];
}

}  // namespace dt
