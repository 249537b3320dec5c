#pragma once
// The data model's view of the hosted data-management control: every question the data model
// and the shell ask through IDataManagementControl goes to the control through its wrapper.
// The data-management dialog installs it while its control lives.
//
// User-interface thread only.

#include "datamodel/IDataManagementControl.h"

class VTessark;

class VTessarkDataManagement : public IDataManagementControl {
 public:
  // `opened_node` names the node the host last opened (RefreshOpenedNode refreshes it).
  VTessarkDataManagement(VTessark& control, const int32_t& opened_node);

  std::optional<std::string> GetDiscreteDataFromPath(const std::string& node_file,
                                                     const std::string& section,
                                                     const std::string& field) override;
  std::optional<std::string> EnumDiscreteDataFromPath(const std::string& node_file,
                                                      const std::string& data,
                                                      const std::string& section) override;
  DiscreteDataValue GetDiscreteData(const std::string& node_file, const std::string* second,
                                    const std::string& section, const std::string& mode,
                                    const std::string& field) override;
  int32_t GetActiveNode() override;
  std::string GetTNFNodePath(int32_t node) override;
  std::string GetNodeType(int32_t node) override;
  int32_t GetParentNodeOfType(int32_t node, const std::string& type) override;
  int32_t FindFirstChild(int32_t parent, const std::string& type) override;
  int32_t FindNextSibling(int32_t node, const std::string& type) override;
  std::string GetNodePath(int32_t node) override;
  int32_t FindNextMarked(int32_t node) override;
  void MarkNode(int32_t node) override;
  void UnmarkNode(int32_t node) override;
  void ShowAboutBox() override;
  void RefreshOpenedNode() override;

 private:
  VTessark& control_;
  const int32_t& opened_node_;
};
