#include "shell/VValdrinViewerDoc.h"

#include "platform/files/FileSystem.h"

FW_DEFINE_CREATABLE(VValdrinViewerDoc, plat::fw::Document);

VValdrinViewerDoc::VValdrinViewerDoc() = default;

VValdrinViewerDoc::~VValdrinViewerDoc() = default;

void VValdrinViewerDoc::UpdateAllViewsAndTimeBar() { update_all_views(nullptr); }

std::vector<IStreamView *> VValdrinViewerDoc::GetViews() { return {}; }

IStreamView *VValdrinViewerDoc::CreateView(const std::string & /*runtime_class*/) {
  return nullptr;
}

void VValdrinViewerDoc::DestroyView(IStreamView * /*view*/) {}

bool VValdrinViewerDoc::read(const std::string &path) { return plat::files::folder_exists(path); }
