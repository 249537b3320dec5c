#include "platform/media/MovieLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace plat::media {

namespace {

using MovieLibraryEntry = MovieLibrary* (*)(int32_t);

// The folder libplatform.so was loaded from, with its closing '/'; empty when it cannot be told.
std::string PlatformLibraryFolder() {
  Dl_info self{};
  if (dladdr(reinterpret_cast<const void*>(&movie_library), &self) == 0 || !self.dli_fname) {
    return {};
  }
  const std::string file = self.dli_fname;
  const size_t slash = file.rfind('/');
  return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

std::string LoaderError() {
  const char* text = dlerror();
  return text ? text : "unknown reason";
}

}  // namespace

MovieLibrary* movie_library(std::string* error) {
  static std::mutex lock;
  static MovieLibrary* loaded = nullptr;
  std::lock_guard<std::mutex> guard(lock);
  if (loaded) return loaded;

  const std::string path = PlatformLibraryFolder() + kMovieLibraryFile;
  auto fail = [&](const std::string& why) -> MovieLibrary* {
    if (error) *error = "the movie decoding library " + path + " cannot be loaded: " + why;
    return nullptr;
  };
  // Kept loaded for the rest of the process: the codecs' threads and the movies open hold code
  // and data of it. Its names stay its own.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!module) return fail(LoaderError());
  auto entry = reinterpret_cast<MovieLibraryEntry>(dlsym(module, kMovieLibraryEntry));
  if (!entry) {
    const std::string why = LoaderError();
    dlclose(module);
    return fail(why);
  }
  MovieLibrary* library = entry(kMovieLibraryInterface);
  if (!library) return fail("it was built for another version of the platform");
  loaded = library;
  return loaded;
}

}  // namespace plat::media
