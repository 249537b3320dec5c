#pragma once
// A node type of the hierarchy (section NODE n of the definition file): how its nodes are named
// on disk, which children and files they may have, their information columns and their data.

#include <cstdint>
#include <string>

#include "tessark/VTessarkHierarchical.h"

class VTessarkNode : public VTessarkHierarchical {
 public:
  // Sort modes of a node's children, as SORTBY names them and node files store them.
  static constexpr int32_t kSortByDate = 0;
  static constexpr int32_t kSortByName = 1;
  static constexpr int32_t kSortByDateAscending = 2;
  static constexpr int32_t kMaxNumberWidth = 5;

  const std::string& GetInformation() const { return m_information; }
  const std::string& GetInformationHeader() const { return m_informationHeader; }
  const std::string& GetData() const { return m_data; }
  const std::string& GetFontProperty() const { return m_fontProperty; }
  const std::string& GetLaunch() const { return m_launch; }
  const std::string& GetFileIdentifiers() const { return m_fileIdentifiers; }
  void SetFileIdentifiers(std::string list) { m_fileIdentifiers = std::move(list); }
  int32_t GetSortDefault() const { return m_sortDefault; }
  bool HasFolder() const { return m_hasFolder; }
  bool CreatesSesFile() const { return m_createSesFile; }
  bool IsLockable() const { return m_nodeLockOn; }
  bool UsesProtocol() const { return m_useProtocol; }
  // Digits of the node number in file names; 0 writes the number after one blank.
  int32_t GetNumberWidth() const { return m_numberWidth; }

  bool IsBold() const;
  bool IsUnderlined() const;
  bool IsItalic() const;

 protected:
  bool ReadFields(const VProfileSection& section) override;

 private:
  std::string m_information;
  std::string m_informationHeader;
  std::string m_data;
  std::string m_fontProperty;
  std::string m_launch;
  std::string m_fileIdentifiers;
  int32_t m_sortDefault = kSortByName;
  bool m_hasFolder = true;
  bool m_createSesFile = false;
  bool m_nodeLockOn = false;
  bool m_useProtocol = false;
  int32_t m_numberWidth = 0;
};
