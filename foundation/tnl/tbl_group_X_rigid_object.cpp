/*
 * Models a rigid object seen in a sequence of frames for a least-squares solver: each prediction
 * is a point moved by its frame's rotation and translation. Frame parameters are increments on top
 * of stored poses, while point parameters are the point coordinates themselves. The predictions
 * and both Jacobians are evaluated at the stored state with the current increments included.
 * apply_increments folds the increments into the poses and clears them, so the next step starts
 * from zero.
 */
#include "foundation/tnl/tbl_group_X_rigid_object.h"

#include "foundation/tnl/tbl_rotation_math.h"
#include "foundation/tnl/tnl_exception.h"

namespace {

using RotationAD = Eigen::AutoDiffScalar<Eigen::Vector3d>;

// Points 0 and 2 are held, point 1 and those from 3 on are free. a_block_of and a_offset_of encode
// the same choice in their arithmetic, so the three must change together.
bool is_free(int point) { return point != 0 && point != 2; }

}  // namespace

// The counts are read from the arguments before these are moved away. That works because the class
// declares both counts ahead of the vectors, and members are initialised in declaration order.
tbl_group_X_rigid_object::tbl_group_X_rigid_object(std::vector<Eigen::Vector3d> points,
                                                   std::vector<Eigen::Vector3d> translations,
                                                   std::vector<tbl_quaternion> rotations)
    : frames_(static_cast<int>(rotations.size())),
      num_points_(static_cast<int>(points.size())),
      points_(std::move(points)),
      rotations_(std::move(rotations)),
      translations_(std::move(translations)) {
  // Three is the least that gives both held points, 0 and 2, and leaves one free; 3 points then
  // have 3 parameters.
  if (num_points_ < 3 || rotations_.size() != translations_.size()) throw tnl_exception();
  frame_params_ = Eigen::VectorXd::Zero(frames_ * 6);
}

int tbl_group_X_rigid_object::num_observations() const { return frames_ * num_points_; }
int tbl_group_X_rigid_object::num_a_blocks() const { return num_points_ - 2; }
int tbl_group_X_rigid_object::num_b_blocks() const { return frames_; }
int tbl_group_X_rigid_object::num_a_params() const { return 3 * num_points_ - 6; }
int tbl_group_X_rigid_object::num_b_params() const { return frames_ * 6; }

tbl_quaternion tbl_group_X_rigid_object::current_rotation(int frame) const {
  const Eigen::Vector3d dr = frame_params_.segment<3>(frame * 6 + 3);
  return tbl_incremented(rotations_[static_cast<size_t>(frame)], dr);
}

// The vector is checked but not resized, so the caller must size it first, whereas the Jacobian
// methods size theirs themselves.
void tbl_group_X_rigid_object::param_blocks(std::vector<Eigen::VectorXd>& predictions) const {
  if (static_cast<int>(predictions.size()) != num_observations()) throw tnl_exception();
  for (int f = 0; f < frames_; ++f) {
    const Eigen::Matrix3d R = tbl_rotation_matrix(current_rotation(f));
    const Eigen::Vector3d t =
        translations_[static_cast<size_t>(f)] + frame_params_.segment<3>(f * 6);
    for (int k = 0; k < num_points_; ++k) {
      Eigen::VectorXd x(4);
      x << R * points_[static_cast<size_t>(k)] + t, 1.0;
      predictions[static_cast<size_t>(f * num_points_ + k)] = x;
    }
  }
}

// Each block is 4 by 6: translation columns 0 to 2, rotation columns 3 to 5, in the order of the
// frame's parameters. The bottom row stays zero because the homogeneous 1 is constant.
void tbl_group_X_rigid_object::jacobian_b(std::vector<Eigen::MatrixXd>& blocks) const {
  blocks.assign(static_cast<size_t>(num_observations()), Eigen::MatrixXd::Zero(4, 6));
  for (int f = 0; f < frames_; ++f) {
    const Eigen::Vector3d dr = frame_params_.segment<3>(f * 6 + 3);
    tbl_math::vec3<RotationAD> adr;
    // Each component is seeded as its own independent variable, so derivatives with respect to all
    // three come out of one evaluation.
    for (int i = 0; i < 3; ++i) adr(i) = RotationAD(dr(i), 3, i);
    // This must describe the same update as current_rotation, or the derivatives would not belong
    // to the predictions.
    const tbl_math::quat<RotationAD> q =
        tbl_math::product(tbl_math::lift<RotationAD>(rotations_[static_cast<size_t>(f)]),
                          tbl_math::from_rotation_vector(adr));
    const tbl_math::mat3<RotationAD> R = tbl_math::rotation(q);
    for (int k = 0; k < num_points_; ++k) {
      const tbl_math::vec3<RotationAD> x = R * points_[static_cast<size_t>(k)].cast<RotationAD>();
      Eigen::MatrixXd& J = blocks[static_cast<size_t>(f * num_points_ + k)];
      J.block<3, 3>(0, 0).setIdentity();
      for (int row = 0; row < 3; ++row) J.block<1, 3>(row, 3) = x(row).derivatives().transpose();
    }
  }
}

// A prediction is R * x + t, so its derivative with respect to the point is R itself, the same for
// all free points of a frame.
void tbl_group_X_rigid_object::jacobian_a(std::vector<Eigen::MatrixXd>& blocks) const {
  blocks.assign(static_cast<size_t>(num_observations()), Eigen::MatrixXd());
  for (int f = 0; f < frames_; ++f) {
    const Eigen::Matrix3d R = tbl_rotation_matrix(current_rotation(f));
    for (int k = 0; k < num_points_; ++k) {
      Eigen::MatrixXd& J = blocks[static_cast<size_t>(f * num_points_ + k)];
      if (!is_free(k)) {
        // Zero columns match the block size of 0 reported for a held point, while the four rows
        // are kept.
        J.resize(4, 0);
        continue;
      }
      J = Eigen::MatrixXd::Zero(4, 3);
      J.topRows<3>() = R;
    }
  }
}

void tbl_group_X_rigid_object::get_b_params(Eigen::VectorXd& params) const {
  if (params.size() != num_b_params()) throw tnl_exception();
  params = frame_params_;
}

// Replaces the increments rather than adding to them; the stored poses stay as they are until
// apply_increments.
void tbl_group_X_rigid_object::set_b_params(const Eigen::VectorXd& params) {
  if (params.size() != num_b_params()) throw tnl_exception();
  frame_params_ = params;
}

// Observations run through all points of a frame before the next frame: with 5 points, observation
// 13 is point 3 of frame 2.
int tbl_group_X_rigid_object::point_of(int observation) const {
  if (observation < 0 || observation >= num_observations()) throw tnl_exception();
  return observation % num_points_;
}

int tbl_group_X_rigid_object::b_block_of(int observation) const {
  point_of(observation);  // range check
  return observation / num_points_;
}

int tbl_group_X_rigid_object::b_offset_of(int observation) const {
  return b_block_of(observation) * 6;
}

int tbl_group_X_rigid_object::b_block_size(int observation) const {
  point_of(observation);
  return 6;
}

// Closes the gaps left by the held points: with 5 points, points 1, 3 and 4 get blocks 0, 1 and 2,
// and points 0 and 2 get -1.
int tbl_group_X_rigid_object::a_block_of(int observation) const {
  const int k = point_of(observation);
  if (k > 2) return k - 2;
  return k == 1 ? 0 : -1;
}

// Three times the block number: point 1 starts at 0, point 3 at 3 and point 4 at 6.
int tbl_group_X_rigid_object::a_offset_of(int observation) const {
  const int k = point_of(observation);
  if (k > 2) return 3 * k - 6;
  return k == 1 ? 0 : -1;
}

int tbl_group_X_rigid_object::a_block_size(int observation) const {
  return is_free(point_of(observation)) ? 3 : 0;
}

void tbl_group_X_rigid_object::get_a_params(Eigen::VectorXd& params) const {
  if (params.size() != num_a_params()) throw tnl_exception();
  int at = 0;
  for (int k = 0; k < num_points_; ++k) {
    if (!is_free(k)) continue;
    params.segment<3>(at) = points_[static_cast<size_t>(k)];
    at += 3;
  }
}

// Takes effect on the points at once, in the order get_a_params wrote them, and so needs no later
// apply_increments.
void tbl_group_X_rigid_object::set_a_params(const Eigen::VectorXd& params) {
  if (params.size() != num_a_params()) throw tnl_exception();
  int at = 0;
  for (int k = 0; k < num_points_; ++k) {
    if (!is_free(k)) continue;
    points_[static_cast<size_t>(k)] = params.segment<3>(at);
    at += 3;
  }
}

void tbl_group_X_rigid_object::apply_increments() {
  for (int f = 0; f < frames_; ++f) {
    translations_[static_cast<size_t>(f)] += frame_params_.segment<3>(f * 6);
    // current_rotation still reads this frame's increment here, so the parameters may only be
    // cleared after the loop.
    rotations_[static_cast<size_t>(f)] = current_rotation(f);
  }
  frame_params_.setZero();
}

std::vector<int> tbl_group_X_rigid_object::b_block_sizes() const {
  return std::vector<int>(static_cast<size_t>(frames_), 6);
}

std::vector<int> tbl_group_X_rigid_object::a_block_sizes() const {
  return std::vector<int>(static_cast<size_t>(num_points_ - 2), 3);
}
