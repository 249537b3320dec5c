#pragma once
// The fixture of the subject model's tests: the value fixture with the data-class registry
// built and the subject model's classes handed to it.

#include "datamodel/VDataClassRegistry.h"
#include "datamodel/tests/RecordRoundTrip.h"
#include "datamodel/tests/ValueTestSupport.h"
#include "subjectmodel/SubjectModelClasses.h"

class SubjectModelTest : public valuetest::ValueTest {
 protected:
  void SetUp() override {
    ValueTest::SetUp();
    RegisterSubjectModelDataClasses();
  }
  void TearDown() override {
    VDataClassRegistry::Release();
    ValueTest::TearDown();
  }
};
