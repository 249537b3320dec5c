#pragma once
// The least base of a data object, the leaf of the report tree: what the tree needs to hold,
// share, stream and notify one. Data classes derive from it and add their values.
//
// A data object may stand in several folders. The folders that hold it are its owners: each
// holds it through a VRef (VRef.h), and the object keeps plain back pointers to them, the most
// recently added first. The first owner is its parent and gives its path. The object dies when
// the last VRef lets go; held only by folders, that is when its last folder releases it.
//
// Record (version 2): version byte, the element record (VDataBarElement), population (i32),
// context name (string, from version 2 on).
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "datamodel/VDataBarElement.h"

class VType;

class VData : public VDataBarElement {
 public:
  static constexpr uint8_t kRecordVersion = 2;

  // Puts the folder first among the owners. Called by the folder that takes the object.
  void AddOwner(VTreeNode* folder);
  // Forgets the first entry of the folder. Called by the folder that releases the object,
  // which then lets go of its VRef.
  void RemoveOwner(VTreeNode* folder);
  int32_t GetOwnerCount() const { return static_cast<int32_t>(owners_.size()); }
  VTreeNode* GetOwner(int32_t index) const;

  int32_t GetPopulationValue() const { return population_; }
  void SetPopulation(int32_t population) { population_ = population; }
  const std::string& GetContextName() const { return context_name_; }
  void SetContextName(std::string name) { context_name_ = std::move(name); }

  // Marks what the object keeps for a view as stale; nothing here.
  virtual void Invalidate(VObservationNode* view);
  // Sets a named property of the object from a value (a name prefix narrows which objects
  // take it); nothing here.
  virtual void SetProperty(const std::string& name, const std::string& name_prefix,
                           const VType* value);

  // Data objects answer their display name for the key too.
  std::string GetName(bool use_key) const override;
  VTreeNode* GetParent() const override;
  VDataSource* GetDataSource() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;
  bool HasNoObservers() const override;
  bool HasNoDependents() const override;
  // The first owner's path followed by the name; empty without an owner.
  std::string GetPath(bool use_key, int32_t path_style) const override;

 protected:
  VData();
  // A copy has no owners.
  VData(const VData& source);
  ~VData() override;

 private:
  int32_t population_ = 0;
  std::string context_name_;
  std::vector<VTreeNode*> owners_;
};
