/*
 * Holds the fallback host and a pointer to the installed one, which must outlive its installation.
 * Get picks between them on each call, so it has a host to return even when nothing is installed.
 */
#include "datamodel/ITreeCommandHost.h"

#include "datamodel/VData.h"
#include "datamodel/VTreeNode.h"

namespace {
ITreeCommandHost g_default_host;
ITreeCommandHost* g_installed_host = nullptr;
}  // namespace

VRef<VData> ITreeCommandHost::CreateMuscleObject(uint32_t) { return nullptr; }
VRef<VData> ITreeCommandHost::CreateSubjectMeasurement(const std::string&, double) {
  return nullptr;
}
VTreeNode* ITreeCommandHost::ChooseParentSegment(const std::string&,
                                                 const std::vector<VTreeNode*>&) {
  return nullptr;
}

ITreeCommandHost& ITreeCommandHost::Get() {
  return g_installed_host ? *g_installed_host : g_default_host;
}
void ITreeCommandHost::Install(ITreeCommandHost* host) { g_installed_host = host; }

// Saves the raw pointer rather than the result of Get, so that null, meaning the defaults, is
// restored as null.
ScopedTreeCommandHost::ScopedTreeCommandHost(ITreeCommandHost& host) : previous_(g_installed_host) {
  ITreeCommandHost::Install(&host);
}
ScopedTreeCommandHost::~ScopedTreeCommandHost() { ITreeCommandHost::Install(previous_); }
