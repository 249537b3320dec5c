/*
 * Gives the value tests sample values and a short text form to compare them by. SampleValues fills
 * a list in a fixed order with contents chosen so that a swapped or lost field shows. Describe
 * finds the concrete type by a chain of dynamic casts, formats the contents through Number and
 * Numbers, and adds the unit symbol and status from the base class. Values made of other values
 * are described by calling Describe again on their parts.
 */
#include "datamodel/tests/ValueTestSupport.h"

#include <cstdio>

#include "datamodel/VBoundingBox.h"
#include "datamodel/VDouble.h"
#include "datamodel/VDoubleGaussian.h"
#include "datamodel/VInteger.h"
#include "datamodel/VMatrix.h"
#include "datamodel/VMusclePointArray.h"
#include "datamodel/VMusclePointType.h"
#include "datamodel/VNoValue.h"
#include "datamodel/VRange.h"
#include "datamodel/VString.h"
#include "datamodel/VVector.h"
#include "datamodel/VVectorArray.h"
#include "datamodel/VVectorGaussian.h"
#include "datamodel/VVectorTriple.h"
#include "datamodel/VZeroValue.h"

namespace valuetest {

std::vector<std::unique_ptr<VType>> SampleValues() {
  // Looks symbols up directly, as the fixture's U is protected and cannot be called from a free
  // function. It does not check the result the way U does.
  auto U = [](const char* symbol) { return VUnitManager::Instance().FindUnit(symbol); };
  std::vector<std::unique_ptr<VType>> values;
  values.push_back(std::make_unique<VNoValue>());
  values.push_back(std::make_unique<VZeroValue>());
  values.push_back(std::make_unique<VDouble>(1.5, U("m")));
  values.push_back(std::make_unique<VInteger>(-7, U("s")));
  // The accented letter takes the text beyond ASCII, so a conversion that handles plain letters
  // alone would be noticed.
  values.push_back(std::make_unique<VString>("Left knée"));
  values.push_back(std::make_unique<VMatrix>(C3Vector(1.0, 2.0, 3.0), C3Vector(4.0, 5.0, 6.0),
                                             C3Vector(7.0, 8.0, 9.0), C3Vector(10.0, 11.0, 12.0)));
  values.push_back(std::make_unique<VVector>(0.1, -0.2, 0.3, U("mm")));
  // Given in reverse on purpose of the ordering: the range holds -1 as minimum and 2 as maximum.
  values.push_back(std::make_unique<VRange>(2.0, -1.0, U("s")));
  values.push_back(std::make_unique<VVectorTriple>(VVector(1.0, 2.0, 3.0, U("N")),
                                                   VVector(4.0, 5.0, 6.0, U("Nm")),
                                                   VVector(0.1, 0.2, 0.0, U("mm"))));
  // Neither corner is the lower one on all axes: the box runs from (-2,5,-3) to (1,6,4).
  values.push_back(std::make_unique<VBoundingBox>(VVector(1.0, 5.0, -3.0, U("m")),
                                                  VVector(-2.0, 6.0, 4.0, U("m"))));
  auto array = std::make_unique<VVectorArray>(2);
  (*array)[0] = C3Vector(1.0, 2.0, 3.0);
  (*array)[1] = C3Vector(-4.0, -5.0, -6.0);
  // The status belongs to the array as a whole and is stated apart from filling its elements.
  array->SetStatus(VType::kStatusSet);
  values.push_back(std::move(array));
  values.push_back(std::make_unique<VMusclePointType>(0.5, 0.25, 0.125, "origin", U("mm")));
  auto points = std::make_unique<VMusclePointArray>(2);
  (*points)[0] = VMusclePointType(1.0, 2.0, 3.0, "RGAS origin");
  (*points)[1] = VMusclePointType(4.0, 5.0, 6.0, "RGAS insertion");
  points->SetStatus(VType::kStatusSet);
  values.push_back(std::move(points));
  values.push_back(std::make_unique<VDoubleGaussian>(2.0, 0.5));
  C3Matrix covariance;
  // Each number tells its place: row 2 holds 2.1, 2.2 and 2.3. The fourth row is filled too,
  // although a record does not carry it.
  for (int row = 0; row < 4; ++row) {
    covariance[row] = C3Vector(row + 0.1, row + 0.2, row + 0.3);
  }
  values.push_back(std::make_unique<VVectorGaussian>(VVector(1.0, 2.0, 3.0), VMatrix(covariance)));
  return values;
}

namespace {

// With %g a number has at most six significant digits and no trailing zeros, so 1.5 gives "1.5"
// and 2.0 gives "2". Differences beyond the sixth digit do not show in the text.
std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string Numbers(const C3Vector& v) {
  return Number(v.x) + "," + Number(v.y) + "," + Number(v.z);
}

}  // namespace

// A dynamic_cast also accepts classes derived from the one asked for, so a new derived type has to
// be tested ahead of its base. A type that no branch takes leaves the contents empty: a VNoValue
// gives " ? 0", with the leading blank.
std::string Describe(const VType& value) {
  std::string text;
  if (const auto* v = dynamic_cast<const VDouble*>(&value)) {
    text = Number(v->GetValue());
  } else if (const auto* v = dynamic_cast<const VInteger*>(&value)) {
    text = std::to_string(v->GetValue());
  } else if (const auto* v = dynamic_cast<const VString*>(&value)) {
    text = "'" + v->GetText() + "'";
  } else if (const auto* v = dynamic_cast<const VMatrix*>(&value)) {
    for (int row = 0; row < 4; ++row) text += (row ? ";" : "") + Numbers(v->GetMatrix()[row]);
  } else if (const auto* v = dynamic_cast<const VVector*>(&value)) {
    text = Numbers(v->GetVector());
  } else if (const auto* v = dynamic_cast<const VRange*>(&value)) {
    text = Number(v->GetMinimum()) + ".." + Number(v->GetMaximum());
  } else if (const auto* v = dynamic_cast<const VVectorTriple*>(&value)) {
    // Going through Describe keeps the unit and status of each vector: the sample triple starts
    // with "1,2,3 N 3;4,5,6 Nm 3".
    for (int i = 0; i < 3; ++i) text += (i ? ";" : "") + Describe(v->GetAt(i));
  } else if (const auto* v = dynamic_cast<const VBoundingBox*>(&value)) {
    text = Numbers(v->Minimum()) + ".." + Numbers(v->Maximum());
  } else if (const auto* v = dynamic_cast<const VVectorArray*>(&value)) {
    // Brackets part the elements, and an empty array adds no text at all.
    for (const C3Vector& point : v->GetPoints()) text += "(" + Numbers(point) + ")";
  } else if (const auto* v = dynamic_cast<const VMusclePointType*>(&value)) {
    text = Numbers(v->GetVector()) + " '" + v->GetName() + "'";
  } else if (const auto* v = dynamic_cast<const VMusclePointArray*>(&value)) {
    for (const auto& point : v->GetPoints()) text += "(" + Describe(point) + ")";
  } else if (const auto* v = dynamic_cast<const VDoubleGaussian*>(&value)) {
    text = Number(v->GetMean()) + "~" + Number(v->GetVariance());
  } else if (const auto* v = dynamic_cast<const VVectorGaussian*>(&value)) {
    text = Numbers(v->GetMean()) + "~";
    // Three rows, as many as a record stores, so the text of a value is the same before writing
    // and after reading.
    for (int row = 0; row < 3; ++row) text += (row ? ";" : "") + Numbers(v->GetCovariance()[row]);
  }
  return text + " " + value.GetUnit()->GetSymbol() + " " + std::to_string(value.GetStatus());
}

}  // namespace valuetest
