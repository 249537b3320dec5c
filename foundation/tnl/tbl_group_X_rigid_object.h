#pragma once
// The shape of one rigid object (its points) with one pose per frame. A blocks are the points
// (points 0 and 2 carry no parameters: they fix the object's frame), B blocks the frames (a
// translation increment, then a rotation increment). Observation f * points + k is point k seen
// in frame f, as a homogeneous point.

#include <vector>

#include "foundation/tnl/tbl_parameter_group.h"
#include "foundation/tnl/tbl_rotation.h"

class tbl_group_X_rigid_object : public tbl_parameter_group<tbl_X> {
 public:
  // Fewer than 3 points, or different numbers of translations and rotations, throw.
  tbl_group_X_rigid_object(std::vector<Eigen::Vector3d> points,
                           std::vector<Eigen::Vector3d> translations,
                           std::vector<tbl_quaternion> rotations);

  int num_observations() const override;
  int num_a_blocks() const override;
  int num_b_blocks() const override;
  int num_a_params() const override;
  int num_b_params() const override;

  // `predictions` must hold num_observations() entries, else tnl_exception.
  void param_blocks(std::vector<Eigen::VectorXd>& predictions) const override;
  void jacobian_b(std::vector<Eigen::MatrixXd>& blocks) const override;
  void jacobian_a(std::vector<Eigen::MatrixXd>& blocks) const override;

  void get_b_params(Eigen::VectorXd& params) const override;
  void set_b_params(const Eigen::VectorXd& params) override;
  // Observations outside 0 to num_observations() - 1 throw.
  int b_block_of(int observation) const override;
  int b_offset_of(int observation) const override;
  int b_block_size(int observation) const override;

  void get_a_params(Eigen::VectorXd& params) const override;
  void set_a_params(const Eigen::VectorXd& params) override;
  int a_block_of(int observation) const override;
  int a_offset_of(int observation) const override;
  int a_block_size(int observation) const override;

  // Translations and rotations take their increments (rotations unnormalised); the parameter
  // vector returns to 0.
  void apply_increments() override;
  std::vector<int> b_block_sizes() const override;
  std::vector<int> a_block_sizes() const override;

  const std::vector<Eigen::Vector3d>& points() const { return points_; }
  const std::vector<tbl_quaternion>& rotations() const { return rotations_; }
  const std::vector<Eigen::Vector3d>& translations() const { return translations_; }

 private:
  int point_of(int observation) const;
  tbl_quaternion current_rotation(int frame) const;

  int frames_;
  int num_points_;
  Eigen::VectorXd frame_params_;
  std::vector<Eigen::Vector3d> points_;
  std::vector<tbl_quaternion> rotations_;
  std::vector<Eigen::Vector3d> translations_;
};
