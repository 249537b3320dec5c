/*
 * Predicts the pose of each member in each frame by chaining the frame's pose with the member's,
 * and computes the Jacobians of these predictions. The parameters are increments on top of stored
 * poses, not the poses themselves: params_ holds the frame part (a) first and then the member part
 * (b). Predictions and Jacobian blocks share one numbering, frame * members + member. A rotation
 * or translation marked as fixed has no parameters, which makes the blocks of its kind smaller.
 * apply_increments moves rotation increments into the stored rotations, while translation
 * increments stay in the parameters.
 */
#include "foundation/tnl/tbl_group_Rt_rig.h"

#include "foundation/tnl/tbl_rotation_math.h"
#include "foundation/tnl/tnl_exception.h"

namespace {

using IncrementAD = Eigen::AutoDiffScalar<Eigen::VectorXd>;

// The pose of a member in a frame: rotation q_f * q_m, translation R(q_f) t_m + t_f.
template <class T>
Eigen::Matrix<T, 7, 1> compose(const tbl_math::quat<T>& qf, const tbl_math::vec3<T>& tf,
                               const tbl_math::quat<T>& qm, const tbl_math::vec3<T>& tm) {
  const tbl_math::quat<T> q = tbl_math::product(qf, qm);
  // The member's rotation does not enter the translation, so the last three rows of a Jacobian are
  // zero for it.
  const tbl_math::vec3<T> t = tbl_math::rotation(qf) * tm + tf;
  Eigen::Matrix<T, 7, 1> pose;
  // This order, quaternion x, y, z, w and then the translation, is also the order of the seven
  // Jacobian rows.
  pose << q.x, q.y, q.z, q.w, t(0), t(1), t(2);
  return pose;
}

// The derivative vectors are sized at run time. A zero vector of the full length lets a constant
// be combined with variables of the same length.
IncrementAD constant(double value, int variables) {
  return IncrementAD(value, Eigen::VectorXd::Zero(variables));
}

tbl_math::vec3<IncrementAD> lift(const Eigen::Vector3d& v, int variables) {
  return {constant(v(0), variables), constant(v(1), variables), constant(v(2), variables)};
}

tbl_math::quat<IncrementAD> lift(const tbl_quaternion& q, int variables) {
  return {constant(q.x, variables), constant(q.y, variables), constant(q.z, variables),
          constant(q.w, variables)};
}

// The free parts of an increment as differentiation variables, the rest as constants.
void as_variables(const Eigen::Vector3d& dr, const Eigen::Vector3d& dt, bool rotation_free,
                  bool translation_free, tbl_math::vec3<IncrementAD>& adr,
                  tbl_math::vec3<IncrementAD>& adt) {
  const int n = (rotation_free ? 3 : 0) + (translation_free ? 3 : 0);
  adr = lift(dr, n);
  adt = lift(dt, n);
  // Slots are given out without gaps: the translation uses slots 3 to 5 after a free rotation, but
  // 0 to 2 when the rotation is fixed. This has to match the order in which increments() reads the
  // parameters.
  int next = 0;
  if (rotation_free) {
    // The variable keeps the current increment as its value, so derivatives are taken at the
    // present parameters and not at zero.
    for (int i = 0; i < 3; ++i) adr(i) = IncrementAD(dr(i), n, next++);
  }
  if (translation_free) {
    for (int i = 0; i < 3; ++i) adt(i) = IncrementAD(dt(i), n, next++);
  }
}

}  // namespace

tbl_group_Rt_rig::tbl_group_Rt_rig(std::vector<tbl_quaternion> frame_rotations,
                                   std::vector<Eigen::Vector3d> frame_translations,
                                   std::vector<tbl_quaternion> member_rotations,
                                   std::vector<Eigen::Vector3d> member_translations,
                                   bool frame_rotations_fixed, bool frame_translations_fixed,
                                   bool member_rotations_fixed, bool member_translations_fixed)
    : frames_{std::move(frame_rotations), std::move(frame_translations), frame_rotations_fixed,
              frame_translations_fixed},
      members_{std::move(member_rotations), std::move(member_translations), member_rotations_fixed,
               member_translations_fixed} {
  // Rotations and translations are read by the same index later, so their counts have to agree.
  if (frames_.rotations.size() != frames_.translations.size() ||
      members_.rotations.size() != members_.translations.size()) {
    throw tnl_exception();
  }
  // Zero increments mean that the first predictions come from the poses as given. The size depends
  // on frames_ and members_, which are set by now.
  params_ = Eigen::VectorXd::Zero(num_a_params() + num_b_params());
}

int tbl_group_Rt_rig::num_observations() const {
  // Each frame is paired with each member, so 2 frames and 3 members give 6 observations.
  return static_cast<int>(frames_.rotations.size() * members_.rotations.size());
}
int tbl_group_Rt_rig::num_a_blocks() const { return frames_.blocks(); }
int tbl_group_Rt_rig::num_b_blocks() const { return members_.blocks(); }
int tbl_group_Rt_rig::num_a_params() const { return frames_.blocks() * frames_.per_block(); }
int tbl_group_Rt_rig::num_b_params() const { return members_.blocks() * members_.per_block(); }

void tbl_group_Rt_rig::increments(const kind& k, int start, int index, Eigen::Vector3d& dr,
                                  Eigen::Vector3d& dt) const {
  // A fixed part has no parameters, and its increment stays zero.
  dr.setZero();
  dt.setZero();
  if (k.per_block() == 0) return;
  // With both parts free a block has 6 values: index 2 from start 0 gives at = 12, the rotation at
  // 12 to 14 and the translation at 15 to 17. With the rotation fixed, the translation is at 6 to
  // 8.
  int at = start + index * k.per_block();
  if (!k.rotations_fixed) {
    dr = params_.segment<3>(at);
    at += 3;
  }
  if (!k.translations_fixed) dt = params_.segment<3>(at);
}

void tbl_group_Rt_rig::check_observation(int observation) const {
  // This also guards the divisions by the member count: without members there are no observations,
  // so any index throws here first.
  if (observation < 0 || observation >= num_observations()) throw tnl_exception();
}

tbl_group_Rt_rig::poses tbl_group_Rt_rig::current_poses() const {
  poses out;
  Eigen::Vector3d dr, dt;
  for (size_t f = 0; f < frames_.rotations.size(); ++f) {
    increments(frames_, 0, static_cast<int>(f), dr, dt);
    // A rotation increment is combined with the stored quaternion, while a translation increment
    // is simply added.
    out.frame_rotations.push_back(tbl_incremented(frames_.rotations[f], dr));
    out.frame_translations.push_back(frames_.translations[f] + dt);
  }
  for (size_t m = 0; m < members_.rotations.size(); ++m) {
    // Member increments begin after all frame increments, hence the start at num_a_params().
    increments(members_, num_a_params(), static_cast<int>(m), dr, dt);
    out.member_rotations.push_back(tbl_incremented(members_.rotations[m], dr));
    out.member_translations.push_back(members_.translations[m] + dt);
  }
  return out;
}

void tbl_group_Rt_rig::param_blocks(std::vector<Eigen::VectorXd>& predictions) const {
  const poses now = current_poses();
  const size_t members = members_.rotations.size();
  predictions.assign(static_cast<size_t>(num_observations()), Eigen::VectorXd());
  for (size_t f = 0; f < frames_.rotations.size(); ++f) {
    for (size_t m = 0; m < members; ++m) {
      // Members run fastest: with 3 members, frame 1 and member 2 give index 5. a_block_of and
      // b_block_of undo this numbering.
      predictions[f * members + m] = compose<double>(
          tbl_math::lift<double>(now.frame_rotations[f]), now.frame_translations[f],
          tbl_math::lift<double>(now.member_rotations[m]), now.member_translations[m]);
    }
  }
}

// The flag selects which side is varied. The other side enters as constants taken from its current
// pose.
template <bool FrameVariables>
void tbl_group_Rt_rig::jacobian(std::vector<Eigen::MatrixXd>& blocks) const {
  const kind& varied = FrameVariables ? frames_ : members_;
  const int n = varied.per_block();
  const size_t members = members_.rotations.size();
  // The blocks are made even when nothing is free, so the caller still gets one per observation,
  // each with 7 rows and no columns.
  blocks.assign(static_cast<size_t>(num_observations()), Eigen::MatrixXd(7, n));
  if (n == 0) return;
  const poses now = current_poses();
  Eigen::Vector3d dr, dt;
  for (size_t f = 0; f < frames_.rotations.size(); ++f) {
    for (size_t m = 0; m < members; ++m) {
      tbl_math::vec3<IncrementAD> adr, adt;
      Eigen::Matrix<IncrementAD, 7, 1> pose;
      if (FrameVariables) {
        increments(frames_, 0, static_cast<int>(f), dr, dt);
        as_variables(dr, dt, !frames_.rotations_fixed, !frames_.translations_fixed, adr, adt);
        // The varied side starts from the stored rotation and not from now, which already contains
        // the increment. Using now here would apply it twice.
        const auto qf =
            tbl_math::product(lift(frames_.rotations[f], n), tbl_math::from_rotation_vector(adr));
        const tbl_math::vec3<IncrementAD> tf = lift(frames_.translations[f], n) + adt;
        pose = compose<IncrementAD>(qf, tf, lift(now.member_rotations[m], n),
                                    lift(now.member_translations[m], n));
      } else {
        increments(members_, num_a_params(), static_cast<int>(m), dr, dt);
        as_variables(dr, dt, !members_.rotations_fixed, !members_.translations_fixed, adr, adt);
        // The same holds for members: stored rotation first, then the increment on its right.
        const auto qm =
            tbl_math::product(lift(members_.rotations[m], n), tbl_math::from_rotation_vector(adr));
        const tbl_math::vec3<IncrementAD> tm = lift(members_.translations[m], n) + adt;
        pose = compose<IncrementAD>(lift(now.frame_rotations[f], n),
                                    lift(now.frame_translations[f], n), qm, tm);
      }
      // The index is that of param_blocks, so each block belongs to the prediction at the same
      // place.
      Eigen::MatrixXd& J = blocks[f * members + m];
      for (int row = 0; row < 7; ++row) {
        const Eigen::VectorXd& d = pose(row).derivatives();
        if (d.size() == n) {
          J.row(row) = d.transpose();
        } else {
          J.row(row).setZero();  // a constant entry carries no derivatives
        }
      }
    }
  }
}

void tbl_group_Rt_rig::jacobian_a(std::vector<Eigen::MatrixXd>& blocks) const {
  jacobian<true>(blocks);
}

void tbl_group_Rt_rig::jacobian_b(std::vector<Eigen::MatrixXd>& blocks) const {
  jacobian<false>(blocks);
}

void tbl_group_Rt_rig::get_a_params(Eigen::VectorXd& params) const {
  // The caller has to size the vector beforehand. It is not resized here, so a wrong length
  // throws.
  if (params.size() != num_a_params()) throw tnl_exception();
  params = params_.head(num_a_params());
}

void tbl_group_Rt_rig::set_a_params(const Eigen::VectorXd& params) {
  if (params.size() != num_a_params()) throw tnl_exception();
  // The values replace the old increments and are not added to them. They are relative to the
  // stored rotations, so rotation values fetched before apply_increments no longer fit after it.
  params_.head(num_a_params()) = params;
}

void tbl_group_Rt_rig::get_b_params(Eigen::VectorXd& params) const {
  if (params.size() != num_b_params()) throw tnl_exception();
  // The member part fills the end of params_, directly after the frame part.
  params = params_.tail(num_b_params());
}

void tbl_group_Rt_rig::set_b_params(const Eigen::VectorXd& params) {
  if (params.size() != num_b_params()) throw tnl_exception();
  params_.tail(num_b_params()) = params;
}

int tbl_group_Rt_rig::a_block_of(int observation) const {
  check_observation(observation);
  // With rotation and translation both fixed, frames have no block to point to, and -1 says so.
  // The offset below passes it on.
  if (frames_.per_block() == 0) return -1;
  // Whole runs of members belong to one frame: with 3 members, observation 5 gives frame 1.
  return observation / static_cast<int>(members_.rotations.size());
}

int tbl_group_Rt_rig::a_offset_of(int observation) const {
  const int block = a_block_of(observation);
  return block < 0 ? -1 : block * frames_.per_block();
}

int tbl_group_Rt_rig::a_block_size(int observation) const {
  check_observation(observation);
  return frames_.per_block();
}

int tbl_group_Rt_rig::b_block_of(int observation) const {
  check_observation(observation);
  if (members_.per_block() == 0) return -1;
  // The remainder is the member: observation 5 with 3 members gives member 2.
  return observation % static_cast<int>(members_.rotations.size());
}

int tbl_group_Rt_rig::b_offset_of(int observation) const {
  const int block = b_block_of(observation);
  // The offset counts from the start of the b parameters, not of params_: block 2 with 6 values
  // per block gives 12.
  return block < 0 ? -1 : block * members_.per_block();
}

int tbl_group_Rt_rig::b_block_size(int observation) const {
  check_observation(observation);
  return members_.per_block();
}

// Moves the rotation increments into the stored rotations so that later increments start near zero
// again. The poses stay the same apart from rounding. Translations need no such step because their
// increments add up linearly.
void tbl_group_Rt_rig::apply_increments() {
  auto fold = [this](kind& k, int start) {
    if (k.rotations_fixed) return;
    for (size_t i = 0; i < k.rotations.size(); ++i) {
      const int at = start + static_cast<int>(i) * k.per_block();
      const Eigen::Vector3d dr = params_.segment<3>(at);
      // Normalising keeps rounding errors from building up and pulling the quaternion away from
      // unit length over many calls.
      k.rotations[i] = tbl_normalised(tbl_incremented(k.rotations[i], dr));
      // The increment is now part of the stored rotation. Left in place, it would be applied a
      // second time by current_poses.
      params_.segment<3>(at).setZero();
    }
  };
  fold(frames_, 0);
  fold(members_, num_a_params());
}

std::vector<int> tbl_group_Rt_rig::a_block_sizes() const {
  // One entry for each block, all of the same size, since the fixed flags hold for all frames
  // together.
  return std::vector<int>(static_cast<size_t>(num_a_blocks()), frames_.per_block());
}

std::vector<int> tbl_group_Rt_rig::b_block_sizes() const {
  return std::vector<int>(static_cast<size_t>(num_b_blocks()), members_.per_block());
}
