#pragma once
// The poses of a rig of members seen in a sequence of frames. A blocks are the frames, B blocks
// the members; observation f * members + m is the pose of member m in frame f, as a pose record
// (quaternion, translation). A block holds a rotation increment (3 parameters, unless that kind's
// rotations are fixed) followed by a translation increment (3, unless fixed).

#include <vector>

#include "foundation/tnl/tbl_parameter_group.h"
#include "foundation/tnl/tbl_rotation.h"

class tbl_group_Rt_rig : public tbl_parameter_group<tbl_Rt> {
 public:
  // Rotation and translation lists of one kind must have the same length, else tnl_exception.
  tbl_group_Rt_rig(std::vector<tbl_quaternion> frame_rotations,
                   std::vector<Eigen::Vector3d> frame_translations,
                   std::vector<tbl_quaternion> member_rotations,
                   std::vector<Eigen::Vector3d> member_translations, bool frame_rotations_fixed,
                   bool frame_translations_fixed, bool member_rotations_fixed,
                   bool member_translations_fixed);

  int num_observations() const override;
  int num_a_blocks() const override;
  int num_b_blocks() const override;
  int num_a_params() const override;
  int num_b_params() const override;

  void param_blocks(std::vector<Eigen::VectorXd>& predictions) const override;
  void jacobian_b(std::vector<Eigen::MatrixXd>& blocks) const override;
  void jacobian_a(std::vector<Eigen::MatrixXd>& blocks) const override;

  void get_b_params(Eigen::VectorXd& params) const override;
  void set_b_params(const Eigen::VectorXd& params) override;
  int b_block_of(int observation) const override;
  int b_offset_of(int observation) const override;
  int b_block_size(int observation) const override;

  void get_a_params(Eigen::VectorXd& params) const override;
  void set_a_params(const Eigen::VectorXd& params) override;
  int a_block_of(int observation) const override;
  int a_offset_of(int observation) const override;
  int a_block_size(int observation) const override;

  // Rotation increments become part of the stored (normalised) quaternions and return to 0;
  // translation increments stay in the parameter vector.
  void apply_increments() override;
  std::vector<int> b_block_sizes() const override;
  std::vector<int> a_block_sizes() const override;

  // The current poses with the increments applied.
  struct poses {
    std::vector<tbl_quaternion> frame_rotations;
    std::vector<Eigen::Vector3d> frame_translations;
    std::vector<tbl_quaternion> member_rotations;
    std::vector<Eigen::Vector3d> member_translations;
  };
  poses current_poses() const;

 private:
  struct kind {
    std::vector<tbl_quaternion> rotations;
    std::vector<Eigen::Vector3d> translations;
    bool rotations_fixed;
    bool translations_fixed;
    int per_block() const { return (rotations_fixed ? 0 : 3) + (translations_fixed ? 0 : 3); }
    int blocks() const { return per_block() == 0 ? 0 : static_cast<int>(rotations.size()); }
  };
  // The increments of block `index` of a kind whose parameters start at `start`.
  void increments(const kind& k, int start, int index, Eigen::Vector3d& dr,
                  Eigen::Vector3d& dt) const;
  void check_observation(int observation) const;
  template <bool FrameVariables>
  void jacobian(std::vector<Eigen::MatrixXd>& blocks) const;

  kind frames_;
  kind members_;
  Eigen::VectorXd params_;  // all frames' blocks, then all members' blocks
};
