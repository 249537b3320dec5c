#pragma once
// The fixture of the scene library's tests: holds the scene holder for the test's length, so
// that frames, meshes and lights can be made, and expects the library's error reports by text.

#include <string>

#include "platform/rm3d/FailureSeam.h"
#include "platform/testkit/Fixture.h"
#include "scene3d/S3dSingleton.h"

class SceneFixture : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    plat::testkit::Fixture::SetUp();
    ASSERT_NE(S3dSingleton::Instance(), nullptr);
  }
  void TearDown() override {
    plat::rm3d::seam::reset();
    S3dSingleton::Release();
    plat::testkit::Fixture::TearDown();
  }

  // The error report of a failed platform call at the location.
  void ExpectError(const std::string& location) {
    prompts().expect_message_box().with_text("Error! Could not create D3D object in function " +
                                             location + " failed");
  }
};
