#pragma once
// A parameter group of a least-squares bundle adjustment: turns its parameter vector into
// predicted items (observations) and into derivative blocks. Every parameter belongs to a block
// of kind A or kind B; each observation depends on one block of each kind. The base answers
// "nothing": no blocks, no parameters, -1 for block lookups.
//
// Sizes are checked: a get or set with a vector whose length is not the group's count for that
// kind throws tnl_exception. Uses Eigen types: include it only where the groups are used.

#include <Eigen/Core>
#include <vector>

struct tbl_Rt {};  // poses of a rig
struct tbl_X {};   // points of a rigid object

template <class Tag>
class tbl_parameter_group {
 public:
  virtual ~tbl_parameter_group() = default;

  virtual int num_observations() const = 0;
  virtual int num_b_blocks() const { return 0; }
  virtual int num_a_blocks() const { return 0; }
  virtual int num_b_params() const { return 0; }
  virtual int num_a_params() const { return 0; }

  // Predictions of all observations.
  virtual void param_blocks(std::vector<Eigen::VectorXd>& /*predictions*/) const {}
  // Derivatives of every observation with respect to its B or A block.
  virtual void jacobian_b(std::vector<Eigen::MatrixXd>& /*blocks*/) const {}
  virtual void jacobian_a(std::vector<Eigen::MatrixXd>& /*blocks*/) const {}

  virtual void get_b_params(Eigen::VectorXd& /*params*/) const {}
  virtual void set_b_params(const Eigen::VectorXd& /*params*/) {}
  virtual int b_block_of(int /*observation*/) const { return -1; }
  virtual int b_offset_of(int /*observation*/) const { return -1; }
  virtual int b_block_size(int /*observation*/) const { return 0; }

  virtual void get_a_params(Eigen::VectorXd& /*params*/) const {}
  virtual void set_a_params(const Eigen::VectorXd& /*params*/) {}
  virtual int a_block_of(int /*observation*/) const { return -1; }
  virtual int a_offset_of(int /*observation*/) const { return -1; }
  virtual int a_block_size(int /*observation*/) const { return 0; }

  // Folds the parameters into the stored state.
  virtual void apply_increments() {}
  virtual std::vector<int> b_block_sizes() const { return {}; }
  virtual std::vector<int> a_block_sizes() const { return {}; }
};
