#include "resources/strings/MeshStrings.h"

#include "resources/strings/StringTables.h"

namespace resources {

namespace {
constexpr plat::res::StringEntry kStrings[] = {
    {ids::kMeshLogPrefix, "Reading Mesh File "},
    {ids::kMeshReadingProgress, "Reading Mesh File"},
};
}  // namespace

std::span<const plat::res::StringEntry> mesh_strings() { return kStrings; }

}  // namespace resources
