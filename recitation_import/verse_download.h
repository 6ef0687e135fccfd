#pragma once

// The verses of a collection on the web fetched into a folder, a few at a time, each under the
// client's cap, so that the folder's import (importer.h) takes them as any folder. What is there
// already is not fetched again: an import broken off and run again fetches only what it lacks.
// A verse the server does not have (404) is missing, not a fault.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/services/http.h"
#include "recitation_import/importer.h"
#include "recitation_import/verse_address.h"

namespace lumisa::recitation_import {

struct DownloadReport {
  int fetched = 0;                  // by this run
  int already = 0;                  // there from a run before
  std::vector<std::string> absent;  // the server has no such file (404)
  std::vector<FileProblem> failed;  // could not be fetched, with the reason
};

DownloadReport download_verses(platform::HttpClient& http, const VerseAddress& address,
                               const std::filesystem::path& folder, size_t at_once,
                               ImportProgress* progress);

// Where the verses of the reciter `name` are fetched to, inside the folder of reciters: kept
// until every verse is there, so that a run again can go on from them.
std::filesystem::path download_folder(const std::filesystem::path& data_dir,
                                      const std::string& name);

}  // namespace lumisa::recitation_import
