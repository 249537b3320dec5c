#pragma once
// The model data of a whole kinematic model: the names of the skeleton and of the marker set it
// came from, and the sticks drawn between markers. The list of sticks is ordered and may name a
// pair more than once; who looks a pair up takes the first entry for (1, 2), then for (2, 1).
//
// Data only: no notification, no record of its own. User-interface thread only.

#include <string>
#include <vector>

#include "datamodel/VVector.h"

// A stick of the model: a line drawn between two markers in a colour (red, green, blue).
class VMarkerStick {
 public:
  // In the preference "Stick Color".
  VMarkerStick(std::string marker1, std::string marker2);
  VMarkerStick(std::string marker1, std::string marker2, const VVector& colour);

  std::string marker1;
  std::string marker2;
  VVector colour;
};

class VKinematicCharacter {
 public:
  VKinematicCharacter();
  VKinematicCharacter(const VKinematicCharacter&) = default;
  VKinematicCharacter& operator=(const VKinematicCharacter&) = default;
  virtual ~VKinematicCharacter();

  const std::string& GetSkeletonName() const { return skeleton_name_; }
  void SetSkeletonName(const std::string& name) { skeleton_name_ = name; }
  const std::string& GetMarkerSetName() const { return marker_set_name_; }
  void SetMarkerSetName(const std::string& name) { marker_set_name_ = name; }
  std::vector<VMarkerStick> GetSticks() const { return sticks_; }
  void SetSticks(const std::vector<VMarkerStick>& sticks) { sticks_ = sticks; }

 protected:
  std::string skeleton_name_;
  std::string marker_set_name_;
  std::vector<VMarkerStick> sticks_;
};
