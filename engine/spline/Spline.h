#pragma once
// A route through a list of knots: centripetal Catmull-Rom, evaluated by arc length.
//
// The curve passes through every knot. The centripetal parametrisation keeps sharp grid corners and
// unevenly spaced knots free of loops, cusps and overshoot (uniform Catmull-Rom loops there). An
// arc-length table built by SetKnots maps a distance to the curve parameter, so that equal distances
// are equal lengths on the curve: movers travel at constant speed however the knots are spaced.
//
// Pure math on the engine's vector types: no scene, no World; a tool can use it on its own.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace dt {

class Spline {
 public:
  Spline() = default;
  explicit Spline(std::vector<Vector3> knotList, bool isClosed = false) { SetKnots(std::move(knotList), isClosed); }

  // As given to SetKnots; read them freely, change them only through SetKnots (the table would go stale).
  std::vector<Vector3> knots;
  bool closed = false;  // the last knot joins back to the first

  // Replaces the knots; the arc-length table is rebuilt when a query first needs it (a route whose
  // world copy is the one queried never pays for its own). Consecutive duplicate knots (and a last knot
  // equal to the first of a closed route) are merged; non-finite knots are dropped with a logged error.
  void SetKnots(std::vector<Vector3> knotList, bool isClosed = false);

  float Length() const {
    EnsureTable();
    return length_;
  }
  bool Empty() const { return points_.empty(); }
  int SegmentCount() const { return int(segments_.size()); }
  // Counts SetKnots calls, so that holders of derived data (a world-space copy) know to rebuild.
  uint64_t revision() const { return revision_; }

  // Distance clamped to [0, Length] on an open route and wrapped into [0, Length) on a closed one.
  float ClampDistance(float d) const;
  Vector3 PositionAtDistance(float d) const;
  // Unit direction of travel at the distance; (0, 0, 1) on a route without length.
  Vector3 TangentAtDistance(float d) const;
  // Both at once, for one search of the length table.
  void PoseAtDistance(float d, Vector3& position, Vector3& tangent) const;
  // t in 0..1 by arc length (clamped or wrapped like distances).
  Vector3 EvaluatePosition(float t) const { return PositionAtDistance(t * Length()); }
  Vector3 EvaluateTangent(float t) const { return TangentAtDistance(t * Length()); }

  // Arc distance of the curve point closest to p; the gap between them goes to *distanceToCurve.
  // An empty route gives 0 and the distance to the origin.
  float NearestDistance(const Vector3& p, float* distanceToCurve = nullptr) const;
  // Arc distance at which the curve passes knot i (an index into `knots`); 0 when out of range.
  float KnotDistance(int i) const;

 private:
  struct Segment {
    Vector3 a, b, c, d;  // p(u) = ((a u + b) u + c) u + d, u in 0..1
    Vector3 Position(float u) const { return ((a * u + b) * u + c) * u + d; }
    Vector3 Derivative(float u) const { return (3.0f * a * u + 2.0f * b) * u + c; }
  };
  static constexpr int kSamples = 16;  // table entries per segment

  float LengthBetween(const Segment& s, float u0, float u1) const;
  // Segment index and parameter of a (clamped or wrapped) distance.
  void Locate(float d, int& segment, float& u) const;
  Vector3 TangentAt(int segment, float u) const;
  void BuildSegments();
  void BuildTable() const;
  void EnsureTable() const {
    if (tableDue_) BuildTable();
  }

  std::vector<Vector3> points_;       // knots after merging duplicates
  std::vector<int> knotToPoint_;      // index into points_ for every entry of `knots`
  std::vector<Segment> segments_;
  // The table, built on first use after SetKnots.
  mutable std::vector<float> cumulative_;  // arc distance at each table entry (segments * kSamples + 1)
  mutable std::vector<Vector3> samples_;   // curve point at each table entry
  mutable float length_ = 0;
  mutable bool tableDue_ = false;
  uint64_t revision_ = 0;
};

}  // namespace dt
