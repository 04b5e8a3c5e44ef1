/*
 * Hands all the texts to their files before the first commit, so that a throwing write leaves
 * every replaced target untouched.
 */
#include "output/result_file_set.h"

namespace swctt {

ResultFileSet::ResultFileSet(const std::vector<NamedPath>& paths) {
  for (const NamedPath& p : paths) files_.emplace_back(p.option, p.path);
}

void ResultFileSet::write(const std::vector<std::string>& contents) {
  for (std::size_t i = 0; i < files_.size() && i < contents.size(); ++i) {
    files_[i].write(contents[i]);
  }
  for (OutputFile& file : files_) file.commit();
}

}  // namespace swctt
