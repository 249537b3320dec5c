/*
 * Brings movies, rich texts, web pages and pictures into a report as data objects that are made
 * from a path, without parsing the content here. An importer must have its path set before Import
 * runs; Import then tests the file, adds or refills an object in the given folder and answers 1,
 * or 0 when nothing was imported. Movies and web pages or pictures write a block from which the
 * file is imported again when the report is read, and in that pass the tests of the content are
 * left out. The importer for a whole trial hands its search for movies to a C3D importer that
 * reads no trial.
 */
#include "fileio/VInterfaceFileDocuments.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "datamodel/VDataHTML.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataMovie.h"
#include "datamodel/VDataRTF.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VInterfaceFileC3D.h"
#include "foundation/PathUtilities.h"
#include "foundation/VFilenameWin.h"
#include "foundation/VMessageText.h"
#include "platform/files/NameCase.h"
#include "platform/gfx/ImageFile.h"
#include "platform/media/MovieDecoder.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/FileioStrings.h"
#include "resources/strings/FoundationStrings.h"

namespace ids = resources::ids;
namespace et = element_type;

namespace {

// The file of the path's folder with the path's extension whose name is the path's, ignoring
// case; empty when there is none.
std::string MatchingFile(const std::string& path) {
  // The search yields the files of the folder, and the loop then picks the one whose whole name
  // matches, so "Walk01.avi" finds "WALK01.AVI" but not "Walk01_side.avi". The path returned is
  // spelled as the search found it, which callers must not expect to equal the path they gave.
  const VFilenameWin wanted(path);
  std::vector<VFilenameWin> files;
  wanted.FindMatchingFiles(files);
  const std::string name = GetFileNamePart(path);
  for (const VFilenameWin& file : files) {
    const std::string found = file.GetFullPath();
    if (plat::files::equal_ignoring_case(GetFileNamePart(found), name)) return found;
  }
  return {};
}

// Whether the path's extension is one of a picture the multimedia pane shows.
bool IsNamedAsPicture(const std::string& path) {
  const std::string extension = GetFileExtension(path);
  for (const char* picture : {".gif", ".jpg", ".jpeg", ".png", ".bmp"}) {
    if (plat::files::equal_ignoring_case(extension, picture)) return true;
  }
  return false;
}

// Whether the file's first bytes are those of a picture of a format the pane decodes.
bool HoldsPicture(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> head(32, 0);
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  // A file shorter than 32 bytes, or one that does not open, leaves the rest of the buffer zero.
  // Cutting it to the count really read keeps those zeros from being taken for file content: a
  // file of 10 bytes is judged by 10 bytes.
  head.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return plat::gfx::sniff_picture(head) != plat::gfx::PictureFormat::Unknown;
}

}  // namespace

bool CheckImportFileExists(const VInterfaceFile& importer) {
  if (importer.FileOpens()) return true;
  plat::prompt::message_box(
      LoadMessageText(ids::kExceptionFileNotFoundFormat, {importer.GetPath()}), plat::prompt::kOk,
      plat::prompt::kIconWarning);
  return false;
}

// ---------------------------------------------------------------- movies

VInterfaceFileMovie::VInterfaceFileMovie() { SetFilterText(ids::kFilterMovie); }

// Files that come from a node are left to VInterfaceAllTrialMovies, whose CanRead takes nothing
// else.
bool VInterfaceFileMovie::CanRead(const std::string& path, bool from_node) {
  if (from_node) return false;
  return VInterfaceFile::CanRead(path, from_node);
}

// Carries over just the two paths; the filter text is set again by the constructor.
std::unique_ptr<VInterface> VInterfaceFileMovie::Clone() const {
  auto clone = std::make_unique<VInterfaceFileMovie>();
  clone->SetPath(GetPath());
  clone->SetNodeFilePath(GetNodeFilePath());
  return clone;
}

int32_t VInterfaceFileMovie::Import(VTreeNode& folder) {
  if (!FileOpens()) return 0;
  // A file that is no movie (whatever its extension says) is not imported as one: the movie
  // would stand in the report with nothing to play.
  if (!IsReimportingForReport() && !plat::media::MovieDecoder().open(GetPath())) return 0;
  VRef<VDataMovie> movie = MakeRef<VDataMovie>(GetPath(), 0.0);
  movie->SetName(GetFileName());
  folder.AddData(movie.get());
  return 1;
}

void VInterfaceFileMovie::ReadFrom(VObjectStreamer& stream, VTreeNode& folder) {
  ReadReimportingBlock(stream, folder);
}

// Answers true, unlike the C3D importer: the block is enough to restore the movie, because
// ReadFrom imports the file again.
bool VInterfaceFileMovie::WriteTo(VObjectStreamer& stream, VTreeNode&) {
  WriteReimportingBlock(stream);
  return true;
}

VInterfaceFileAVI::VInterfaceFileAVI() { SetFilterText(ids::kFilterAviMovie); }

// Needs its own override, since the inherited one would make a plain movie importer with the tag
// "MOV". The path already ends in ".avi" or is empty, so SetPath leaves it as it is.
std::unique_ptr<VInterface> VInterfaceFileAVI::Clone() const {
  auto clone = std::make_unique<VInterfaceFileAVI>();
  clone->SetPath(GetPath());
  clone->SetNodeFilePath(GetNodeFilePath());
  return clone;
}

// "Walk01.mpg" becomes "Walk01.avi", whether or not such a file exists. An empty path skips the
// replacement and stays empty.
void VInterfaceFileAVI::SetPath(const std::string& path) {
  VInterfaceFileMovie::SetPath(path.empty() ? path : ReplaceFileExtension(path, ".avi"));
}

// ---------------------------------------------------------------- all movies of a trial

VInterfaceAllTrialMovies::VInterfaceAllTrialMovies() { SetFilterText(ids::kFilterAviMovie); }

bool VInterfaceAllTrialMovies::CanRead(const std::string& path, bool from_node) {
  if (!from_node) return false;
  if (GetFileExtension(path) != ".mpg") return false;
  const std::string trial = GetFileBaseName(path);
  for (const std::string& candidate : {path, ReplaceFileExtension(path, ".avi")}) {
    const std::string found = MatchingFile(candidate);
    // MatchingFile ignores case but this test does not: for "Walk01.mpg" a file "walk01.mpg" is
    // found and then passed over, and the AVI name is tried next.
    if (!found.empty() && GetFileNamePart(found).find(trial) != std::string::npos) return true;
  }
  return false;
}

// SetPath looks at the disk again for a ".mpg" path, so the clone can take an AVI movie that has
// appeared since, and gets no path from here if both movies are gone.
std::unique_ptr<VInterface> VInterfaceAllTrialMovies::Clone() const {
  auto clone = std::make_unique<VInterfaceAllTrialMovies>();
  clone->SetPath(GetPath());
  clone->SetNodeFilePath(GetNodeFilePath());
  return clone;
}

void VInterfaceAllTrialMovies::SetPath(const std::string& path) {
  if (GetFileExtension(path) != ".mpg") {
    VInterfaceFile::SetPath(path);
    return;
  }
  // The order gives the AVI movie precedence, as the second call overwrites the first. With
  // neither file present the previous path stays.
  if (!MatchingFile(path).empty()) VInterfaceFile::SetPath(path);
  const std::string avi = ReplaceFileExtension(path, ".avi");
  if (!MatchingFile(avi).empty()) VInterfaceFile::SetPath(avi);
}

int32_t VInterfaceAllTrialMovies::Import(VTreeNode& folder) {
  const std::string movies_name = plat::res::load_string(et::kMovies);
  VTreeNode* movies = nullptr;
  for (int32_t i = 0; i < folder.GetChildCount(); ++i) {
    // The folder is recognised by its displayed name, taken from the resources, so a second import
    // fills the same folder instead of adding another.
    if (folder.GetChild(i)->GetDisplayName() == movies_name) {
      movies = folder.GetChild(i);
      break;
    }
  }
  if (!movies) {
    VRef<VTreeNode> made = MakeRef<VTreeNode>(movies_name, et::kMovies);
    folder.AddChild(made.get(), true);
    movies = made.get();
  }
  // Serves only for its search by the beginning of the name. No C3D file is read, so there is no
  // movie information to take delays from, hence the false. Two AVI movies and one MPG movie give
  // a count of 3, which is answered as 1.
  VInterfaceFileC3D trial;
  int32_t imported = trial.ImportTrialMovies(GetPath(), ".avi", *movies, false);
  imported += trial.ImportTrialMovies(GetPath(), ".mpg", *movies, false);
  return imported > 0 ? 1 : 0;
}

// ---------------------------------------------------------------- rich text

VInterfaceFileRTF::VInterfaceFileRTF() { SetFilterText(ids::kFilterRichText); }

std::unique_ptr<VInterface> VInterfaceFileRTF::Clone() const {
  auto clone = std::make_unique<VInterfaceFileRTF>();
  clone->SetPath(GetPath());
  clone->SetNodeFilePath(GetNodeFilePath());
  return clone;
}

int32_t VInterfaceFileRTF::Import(VTreeNode& folder) {
  if (!CheckImportFileExists(*this)) return 0;
  VDataSource* report = VDataModelServices::Get().GetActiveDataSource();
  if (!report || !report->GetRoot()) return 0;
  const std::string name = GetFileName();
  // Gives null both when no data has this name and when the data is of another type; either way a
  // new text is made.
  auto* text = dynamic_cast<VDataRTF*>(folder.FindData(name, false, false));
  VRef<VDataRTF> made;
  if (!text) {
    made = MakeRef<VDataRTF>();
    text = made.get();
  }
  // The text view reads the file by the title; the data bar shows the file name.
  text->SetName(GetPath());
  // Has to run while the name is still the full path, before the next line shortens it to the file
  // name; the returned title is not used.
  text->GetTitle();
  text->SetName(name);
  text->SetPlaceholder(false);
  // A text found in the folder is already held there and was refilled in place, so only a new one
  // is added.
  if (made) folder.AddData(made.get());
  folder.SetElementType(et::kTextFiles);
  folder.SetName(plat::res::load_string(et::kTextFiles));
  report->UpdateDataBar(nullptr, false);
  return 1;
}

// ---------------------------------------------------------------- web pages and pictures

VInterfaceFileHTML::VInterfaceFileHTML() { SetFilterText(ids::kFilterMultimedia); }

bool VInterfaceFileHTML::CanRead(const std::string& path, bool) {
  // Pages, pictures, and the Office documents the multimedia pane shows after conversion.
  static const char* const kExtensions[] = {".htm",  ".html", ".gif", ".jpg",  ".jpeg",
                                            ".png",  ".bmp",  ".doc", ".docx", ".xls",
                                            ".xlsx", ".ppt",  ".pptx"};
  const std::string extension = GetFileExtension(path);
  bool known = false;
  for (const char* candidate : kExtensions) {
    if (plat::files::equal_ignoring_case(extension, candidate)) known = true;
  }
  // The extension is tested first, so files of other kinds are never opened.
  return known && FileOpens(path);
}

std::unique_ptr<VInterface> VInterfaceFileHTML::Clone() const {
  auto clone = std::make_unique<VInterfaceFileHTML>();
  clone->SetPath(GetPath());
  clone->SetNodeFilePath(GetNodeFilePath());
  return clone;
}

int32_t VInterfaceFileHTML::Import(VTreeNode& folder) {
  if (!CheckImportFileExists(*this)) return 0;
  // A file named as a picture that holds none is not imported as one: the pane would show
  // nothing of it.
  if (!IsReimportingForReport() && IsNamedAsPicture(GetPath()) && !HoldsPicture(GetPath())) {
    return 0;
  }
  VRef<VDataHTML> page = MakeRef<VDataHTML>();
  // The page is named by its full path, where a movie gets the bare file name.
  page->SetName(GetPath());
  folder.AddData(page.get());
  folder.SetElementType(et::kMultimediaFiles);
  folder.SetName(plat::res::load_string(et::kMultimediaFiles));
  return 1;
}

void VInterfaceFileHTML::ReadFrom(VObjectStreamer& stream, VTreeNode& folder) {
  ReadReimportingBlock(stream, folder);
}

// True for the same reason as with movies: the page is made anew from its file.
bool VInterfaceFileHTML::WriteTo(VObjectStreamer& stream, VTreeNode&) {
  WriteReimportingBlock(stream);
  return true;
}
