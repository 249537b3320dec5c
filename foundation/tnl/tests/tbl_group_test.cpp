/*
 * Checks two parameter groups that predict from A and B parameter blocks: a rig of members carried
 * by frames, and a rigid object seen in several frames. The fixtures are deterministic, so a test
 * can call the same generator again to rebuild the base poses and work out the expected result
 * itself. Layout tests pin down how an observation maps to its blocks. The others set parameters,
 * compare predictions with hand-built ones and Jacobians with central differences, and check that
 * folding increments leaves the predictions unchanged.
 */
#include <gtest/gtest.h>

#include "foundation/tnl/tbl_group_Rt_rig.h"
#include "foundation/tnl/tbl_group_X_rigid_object.h"
#include "foundation/tnl/tests/tbl_test_support.h"
#include "foundation/tnl/tnl_exception.h"

namespace {

// Item i comes from the rotation vector (base + 0.1 i, -0.2, 0.3 i), so rotations(3, 0.1)[1] is
// made from (0.2, -0.2, 0.3). The constant second component keeps the items away from the
// identity.
std::vector<tbl_quaternion> rotations(int n, double base) {
  std::vector<tbl_quaternion> out;
  for (int i = 0; i < n; ++i) {
    out.push_back(tbl_quaternion_from_rotation_vector({base + 0.1 * i, -0.2, 0.3 * i}));
  }
  return out;
}

std::vector<Eigen::Vector3d> translations(int n, double base) {
  std::vector<Eigen::Vector3d> out;
  for (int i = 0; i < n; ++i) out.emplace_back(base + i, 2.0 * i, -1.0);
  return out;
}

// Three frames by two members give six observations, numbered frame * 2 + member. Frame poses
// belong to the A parameters and member poses to the B parameters; a part that is fixed takes no
// parameters.
tbl_group_Rt_rig make_rig(bool frame_rot_fixed, bool frame_trans_fixed, bool member_rot_fixed,
                          bool member_trans_fixed) {
  return tbl_group_Rt_rig(rotations(3, 0.1), translations(3, 1), rotations(2, -0.4),
                          translations(2, 5), frame_rot_fixed, frame_trans_fixed, member_rot_fixed,
                          member_trans_fixed);
}

TEST(tbl_group_Rt_rig_test, CountsAndBlockLayout) {
  const struct {
    bool frot, ftrans, mrot, mtrans;
    int a_per, b_per;
  } cases[] = {
      {false, false, false, false, 6, 6},
      {true, false, false, true, 3, 3},
      {true, true, false, false, 0, 6},
  };
  // Each free rotation or translation adds 3 to its block. The second case leaves frame
  // translations and member rotations, 3 each; the third fixes the frames wholly, so there are no
  // A blocks and the A lookups answer -1 instead of throwing.
  for (const auto& c : cases) {
    const tbl_group_Rt_rig rig = make_rig(c.frot, c.ftrans, c.mrot, c.mtrans);
    EXPECT_EQ(rig.num_observations(), 6);
    EXPECT_EQ(rig.num_a_blocks(), c.a_per ? 3 : 0);
    EXPECT_EQ(rig.num_b_blocks(), 2);
    EXPECT_EQ(rig.num_a_params(), 3 * c.a_per);
    EXPECT_EQ(rig.num_b_params(), 2 * c.b_per);
    // Observation 5 is member 1 in frame 2.
    EXPECT_EQ(rig.a_block_of(5), c.a_per ? 2 : -1);
    // Offsets count parameters, not blocks: frame 2 starts at 2 * 6 = 12 when both of its parts
    // are free and at 2 * 3 = 6 when only the translation is.
    EXPECT_EQ(rig.a_offset_of(5), c.a_per ? 2 * c.a_per : -1);
    EXPECT_EQ(rig.b_block_of(5), 1);
    EXPECT_EQ(rig.b_offset_of(5), c.b_per);
    EXPECT_EQ(rig.a_block_sizes().size(), c.a_per ? 3u : 0u);
    // Valid observations are 0 to 5, so 6 is the first index past the end.
    EXPECT_THROW(rig.a_block_of(6), tnl_exception);
  }
}

TEST(tbl_group_Rt_rig_test, PredictionComposesFrameAndMemberPoses) {
  tbl_group_Rt_rig rig = make_rig(false, false, false, false);
  Eigen::VectorXd a = Eigen::VectorXd::Zero(rig.num_a_params());
  // Frame 1 starts at offset 1 * 6, with the rotation increment in the first three places and the
  // translation in the last three.
  a.segment<6>(6) << 0.01, -0.02, 0.03, 0.5, 0.0, -0.5;  // frame 1
  rig.set_a_params(a);
  std::vector<Eigen::VectorXd> poses;
  rig.param_blocks(poses);
  ASSERT_EQ(poses.size(), 6u);
  // Member 0 in frame 1.
  const tbl_quaternion qf = tbl_incremented(rotations(3, 0.1)[1], {0.01, -0.02, 0.03});
  // Translation parameters are added to the base translation, while rotation parameters multiply
  // the base quaternion as an increment.
  const Eigen::Vector3d tf = translations(3, 1)[1] + Eigen::Vector3d(0.5, 0, -0.5);
  const tbl_quaternion qm = rotations(2, -0.4)[0];
  const Eigen::Vector3d tm = translations(2, 5)[0];
  const tbl_quaternion q = tbl_product(qf, qm);
  const Eigen::Vector3d t = tbl_rotation_matrix(qf) * tm + tf;
  Eigen::VectorXd expected(7);
  expected << q.x, q.y, q.z, q.w, t;
  // Index 2 is frame 1 * 2 + member 0; a pose record holds the four quaternion components, then
  // the translation.
  EXPECT_LT((poses[2] - expected).norm(), 1e-14);
}

TEST(tbl_group_Rt_rig_test, JacobiansMatchFiniteDifferences) {
  for (bool fixed_rotations : {false, true}) {
    // The flag fixes the frame rotations and the member translations, so the second pass has
    // blocks of 3: frame translations in A and member rotations in B.
    tbl_group_Rt_rig rig = make_rig(fixed_rotations, false, false, fixed_rotations);
    // Non-zero parameters test the derivatives away from the zero increment, where an error in the
    // higher-order terms would not show.
    Eigen::VectorXd a = Eigen::VectorXd::Constant(rig.num_a_params(), 0.02);
    Eigen::VectorXd b = Eigen::VectorXd::Constant(rig.num_b_params(), -0.01);
    rig.set_a_params(a);
    rig.set_b_params(b);
    std::vector<Eigen::MatrixXd> ja, jb;
    rig.jacobian_a(ja);
    rig.jacobian_b(jb);
    ASSERT_EQ(ja.size(), 6u);
    for (int obs = 0; obs < rig.num_observations(); ++obs) {
      const int ao = rig.a_offset_of(obs), as = rig.a_block_size(obs);
      const int bo = rig.b_offset_of(obs), bs = rig.b_block_size(obs);
      // Replaces only the block of this observation, predicts, then puts a back, so that the next
      // evaluation and the B check start from the same rig state.
      auto predict_a = [&](const Eigen::VectorXd& block) -> Eigen::VectorXd {
        Eigen::VectorXd p = a;
        p.segment(ao, as) = block;
        rig.set_a_params(p);
        std::vector<Eigen::VectorXd> poses;
        rig.param_blocks(poses);
        rig.set_a_params(a);
        return poses[static_cast<size_t>(obs)];
      };
      // The same for the member block, with the A parameters held at a.
      auto predict_b = [&](const Eigen::VectorXd& block) -> Eigen::VectorXd {
        Eigen::VectorXd p = b;
        p.segment(bo, bs) = block;
        rig.set_b_params(p);
        std::vector<Eigen::VectorXd> poses;
        rig.param_blocks(poses);
        rig.set_b_params(b);
        return poses[static_cast<size_t>(obs)];
      };
      // With a step of 1e-6 the central difference has a truncation error of order 1e-12 and a
      // rounding error near 1e-10 for values of unit size, which leaves room below 1e-8.
      EXPECT_LT(
          (ja[static_cast<size_t>(obs)] - numeric_jacobian(predict_a, a.segment(ao, as))).norm(),
          1e-8);
      EXPECT_LT(
          (jb[static_cast<size_t>(obs)] - numeric_jacobian(predict_b, b.segment(bo, bs))).norm(),
          1e-8);
    }
  }
}

TEST(tbl_group_Rt_rig_test, ApplyIncrementsFoldsRotationsOnly) {
  // Only the member rotations are fixed, so A keeps 6 parameters per frame and the rotation
  // increment of frame f sits at f * 6.
  tbl_group_Rt_rig rig = make_rig(false, false, true, false);
  Eigen::VectorXd a = Eigen::VectorXd::Constant(rig.num_a_params(), 0.05);
  rig.set_a_params(a);
  std::vector<Eigen::VectorXd> before, after;
  rig.param_blocks(before);
  rig.apply_increments();
  rig.param_blocks(after);
  // Folding moves the rotation increment from the parameters into the base quaternion, so the
  // predicted poses may differ only by rounding.
  for (size_t i = 0; i < before.size(); ++i) EXPECT_LT((before[i] - after[i]).norm(), 1e-14);
  rig.get_a_params(a);
  for (int f = 0; f < 3; ++f) {
    EXPECT_EQ(a.segment<3>(f * 6).norm(), 0);                             // rotations folded in
    EXPECT_EQ(a.segment<3>(f * 6 + 3), Eigen::Vector3d::Constant(0.05));  // translations stay
  }
  const auto poses = rig.current_poses();
  const tbl_quaternion& q = poses.frame_rotations[0];
  // The product of two unit quaternions has unit length, so folding must not let the norm of the
  // base quaternion drift.
  EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1, 1e-15);
}

TEST(tbl_group_Rt_rig_test, SizesAreChecked) {
  tbl_group_Rt_rig rig = make_rig(false, false, false, false);
  // The rig has 3 * 6 = 18 A and 2 * 6 = 12 B parameters, so a length of 5 fits neither. The
  // reading call checks too: the caller must size the vector first.
  Eigen::VectorXd wrong(5);
  EXPECT_THROW(rig.set_a_params(wrong), tnl_exception);
  EXPECT_THROW(rig.get_b_params(wrong), tnl_exception);
  EXPECT_THROW(
      tbl_group_Rt_rig(rotations(2, 0), translations(3, 0), {}, {}, false, false, false, false),
      tnl_exception);
}

// The constructor takes translations before rotations, the reverse of the rig's order.
tbl_group_X_rigid_object make_object(int frames) {
  return tbl_group_X_rigid_object(test_cloud(), translations(frames, 3), rotations(frames, 0.2));
}

TEST(tbl_group_X_rigid_object_test, CountsAndBlockLayout) {
  const tbl_group_X_rigid_object object = make_object(2);
  // Five points in two frames give 10 observations, numbered frame * 5 + point. Points 0 and 2
  // have no parameters, so three points of 3 coordinates make the 9 A parameters, while each frame
  // has a B block of 6.
  EXPECT_EQ(object.num_observations(), 10);
  EXPECT_EQ(object.num_a_blocks(), 3);
  EXPECT_EQ(object.num_a_params(), 9);
  EXPECT_EQ(object.num_b_blocks(), 2);
  EXPECT_EQ(object.num_b_params(), 12);
  // Observations 5 to 9 are points 0 to 4 in frame 1.
  const int block[] = {-1, 0, -1, 1, 2}, offset[] = {-1, 0, -1, 3, 6}, size[] = {0, 3, 0, 3, 3};
  // Block numbers skip the points without parameters: point 3 is block 1 at offset 3. Points 0 and
  // 2 answer -1 with size 0, and frame 1 starts at B offset 6.
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(object.a_block_of(5 + k), block[k]) << k;
    EXPECT_EQ(object.a_offset_of(5 + k), offset[k]) << k;
    EXPECT_EQ(object.a_block_size(5 + k), size[k]) << k;
    EXPECT_EQ(object.b_block_of(5 + k), 1);
    EXPECT_EQ(object.b_offset_of(5 + k), 6);
  }
  EXPECT_THROW(object.b_block_of(10), tnl_exception);
  EXPECT_THROW(object.b_block_of(-1), tnl_exception);
  EXPECT_EQ(object.a_block_sizes(), (std::vector<int>{3, 3, 3}));
  EXPECT_EQ(object.b_block_sizes(), (std::vector<int>{6, 6}));
}

TEST(tbl_group_X_rigid_object_test, ConstructionChecksItsLists) {
  EXPECT_THROW(tbl_group_X_rigid_object({{0, 0, 0}, {1, 0, 0}}, {}, {}), tnl_exception);
  // Two translations against one rotation: the frame lists must have equal lengths.
  EXPECT_THROW(tbl_group_X_rigid_object(test_cloud(), translations(2, 0), rotations(1, 0)),
               tnl_exception);
}

TEST(tbl_group_X_rigid_object_test, PredictionsAndJacobians) {
  tbl_group_X_rigid_object object = make_object(2);
  Eigen::VectorXd b(12);
  // Here a frame block holds the translation first and the rotation increment second, the reverse
  // of the rig's blocks. Frame 0 moves by (0.1, -0.1, 0.2) and turns by (0.01, 0.02, -0.03).
  b << 0.1, -0.1, 0.2, 0.01, 0.02, -0.03, 0, 0, 0, -0.02, 0.01, 0.04;
  object.set_b_params(b);
  // The caller must size the output to the 10 observations; the rig's call, by contrast, accepts
  // an empty vector.
  std::vector<Eigen::VectorXd> wrong(3);
  EXPECT_THROW(object.param_blocks(wrong), tnl_exception);

  std::vector<Eigen::VectorXd> predicted(10);
  object.param_blocks(predicted);
  const tbl_quaternion q0 = tbl_incremented(rotations(2, 0.2)[0], b.segment<3>(3));
  const Eigen::Vector3d x =
      tbl_rotation_matrix(q0) * test_cloud()[3] + translations(2, 3)[0] + b.head<3>();
  EXPECT_LT((predicted[3].head<3>() - x).norm(), 1e-14);
  // Predictions are homogeneous points whose fourth coordinate is 1.
  EXPECT_EQ(predicted[3](3), 1);

  std::vector<Eigen::MatrixXd> jb, ja;
  object.jacobian_b(jb);
  object.jacobian_a(ja);
  // Points 0 and 2 have no parameters, so their A Jacobians have no columns.
  EXPECT_EQ(ja[0].cols(), 0);
  EXPECT_EQ(ja[2].cols(), 0);
  // The predicted point is R * X + t, so its derivative by X is the rotation of the frame.
  EXPECT_LT((ja[3].topRows<3>() - tbl_rotation_matrix(q0)).norm(), 1e-14);
  // Observations 3 and 8 are the same point, 3, in frames 0 and 1, which covers both B offsets.
  for (int obs : {3, 8}) {
    const int bo = object.b_offset_of(obs);
    auto predict = [&](const Eigen::VectorXd& block) -> Eigen::VectorXd {
      Eigen::VectorXd p = b;
      p.segment<6>(bo) = block;
      object.set_b_params(p);
      std::vector<Eigen::VectorXd> out(10);
      object.param_blocks(out);
      object.set_b_params(b);
      return out[static_cast<size_t>(obs)];
    };
    EXPECT_LT((jb[static_cast<size_t>(obs)] - numeric_jacobian(predict, b.segment<6>(bo))).norm(),
              1e-8);
    // The fourth coordinate is constant, so no frame parameter may move it.
    EXPECT_EQ(jb[static_cast<size_t>(obs)].row(3).norm(), 0);
  }
}

TEST(tbl_group_X_rigid_object_test, PointParametersAndApplyIncrements) {
  tbl_group_X_rigid_object object = make_object(2);
  Eigen::VectorXd a(9);
  object.get_a_params(a);
  // The A parameters are the coordinates themselves, not increments: points 1, 3 and 4 at offsets
  // 0, 3 and 6.
  EXPECT_EQ(a.segment<3>(0), test_cloud()[1]);
  EXPECT_EQ(a.segment<3>(3), test_cloud()[3]);
  a.segment<3>(6) = Eigen::Vector3d(9, 9, 9);
  object.set_a_params(a);
  EXPECT_EQ(object.points()[4], Eigen::Vector3d(9, 9, 9));

  Eigen::VectorXd b = Eigen::VectorXd::Constant(12, 0.03);
  object.set_b_params(b);
  std::vector<Eigen::VectorXd> before(10), after(10);
  object.param_blocks(before);
  object.apply_increments();
  object.param_blocks(after);
  object.get_b_params(b);
  // Unlike in the rig, translations are folded in as well, so the whole B vector returns to zero
  // while the predictions stay the same.
  EXPECT_EQ(b.norm(), 0);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_LT((before[i] - after[i]).norm(), 1e-13);
}

}  // namespace
