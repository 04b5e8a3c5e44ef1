#pragma once

#include <filesystem>
#include <string>

#include "support/run_program.h"

namespace swctt::test {

/// xmllint's verdict on a file: empty when it is well-formed XML, else
/// xmllint's messages.
inline std::string xml_problems(const std::filesystem::path& file) {
  const char* xmllint = "/usr/bin/xmllint";
  if (!std::filesystem::exists(xmllint)) return "xmllint is not installed (libxml2-utils)";
  const ProgramResult r =
      run_with_pipes(xmllint, {"--noout", file.string()}, "", file.parent_path());
  if (r.status == 0 && r.err.empty()) return "";
  return "status " + std::to_string(r.status) + ": " + r.err;
}

/// Whether rsvg-convert renders the SVG file to PNG without complaint; empty
/// when it does.
inline std::string render_problems(const std::filesystem::path& svg) {
  const char* rsvg = "/usr/bin/rsvg-convert";
  if (!std::filesystem::exists(rsvg)) return "rsvg-convert is not installed (librsvg2-bin)";
  const auto png = svg.parent_path() / "rendered.png";
  const ProgramResult r =
      run_with_pipes(rsvg, {svg.string(), "-o", png.string()}, "", svg.parent_path());
  if (r.status == 0 && std::filesystem::exists(png) && std::filesystem::file_size(png) > 0) {
    return "";
  }
  return "status " + std::to_string(r.status) + ": " + r.err;
}

}  // namespace swctt::test
