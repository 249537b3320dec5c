#pragma once
// What the document data objects ask of the report document and the 3-D workspace: the
// report's table of mesh placements (kept under "mesh file,mesh name" so that a report shows
// its meshes where the user left them) and the workspace visual of a mesh. The shell and the
// 3-D scene subsystem install their services at start-up; until then no placement is stored
// and no mesh visual is made.
//
// User-interface thread only.

#include <string>

class C3Matrix;
class VData;
class VDataMesh;
class VDataTimeForcePlate;
class VTreeNode;
class VVisual;

class VDocumentDataServices {
 public:
  virtual ~VDocumentDataServices() = default;

  // The active report's placement of the mesh; false, with `placement` unchanged, when the
  // report keeps none under that key or no report is open.
  virtual bool GetMeshTransform(const std::string& mesh_file, const std::string& mesh_name,
                                C3Matrix& placement);
  // Stores the placement in the active report; nothing when no report is open.
  virtual void SetMeshTransform(const std::string& mesh_file, const std::string& mesh_name,
                                const C3Matrix& placement);
  // The application's node of the meshes of an OBJ file of the mesh folder, read on first use;
  // null when the file cannot be read (or no application runs).
  virtual VTreeNode* GetMeshNode(const std::string& mesh_file);
  // A new workspace visual observing the mesh, added to the parent; null when none is made.
  virtual VVisual* CreateMeshVisual(VDataMesh& mesh, VVisual* parent);
  // A new workspace visual of a marker's positions, added to the parent; null when none is made.
  virtual VVisual* CreateMarkerVisual(VData& marker, VVisual* parent);
  // A new workspace visual of a force plate (with its force vector and butterfly), added to the
  // parent; null when none is made.
  virtual VVisual* CreateForcePlateVisual(VDataTimeForcePlate& plate, VVisual* parent);

  // The services in force.
  static VDocumentDataServices& Get();
  // Installs services (not owned); null restores the defaults.
  static void Install(VDocumentDataServices* services);
};

// Installs services for a scope and restores the previous ones after it.
class ScopedDocumentDataServices {
 public:
  explicit ScopedDocumentDataServices(VDocumentDataServices& services);
  ~ScopedDocumentDataServices();
  ScopedDocumentDataServices(const ScopedDocumentDataServices&) = delete;
  ScopedDocumentDataServices& operator=(const ScopedDocumentDataServices&) = delete;

 private:
  VDocumentDataServices* previous_;
};
